" Vim syntax file
" Language:    pctools page definition (pagegen, .p)
"
" The four sections: the header and the item section (commands and their
" values, "!" comments, a trailing "&" that continues the line), the image
" between "image" and a line "entry" or "display" (read as it stands: the
" markers and fill characters the header sets, no comments), and the code
" section after "code", which is C. A tab outside the C code is an error:
" the converters take only blanks between words, and the screen shows a tab
" in the image as a glyph.

if exists('b:current_syntax')
  finish
endif

" The marker and fill characters the header sets, else the defaults: the
" first character of the last value given before "image".
function! s:PageChar(command, default) abort
  let found = a:default
  for lnum in range(1, line('$'))
    let text = getline(lnum)
    if text =~? '^\s*image\s*\%(!.*\)\=$'
      break
    endif
    let m = matchlist(text, '\c^\s*' . a:command . '=\s*\(\S\)')
    if !empty(m)
      let found = m[1]
    endif
  endfor
  return '\V' . escape(found, '\') . '\m'
endfunction

let s:entry = s:PageChar('entrychr', '@')
let s:display = s:PageChar('displaychr', '^')
let s:mark = s:PageChar('markchr', '&')
let s:fill = s:PageChar('fillchr', '_')

" The C of the code section.
syntax include @pctoolsPageC syntax/c.vim
unlet! b:current_syntax

syntax case ignore

" Header and item section.
syntax match pctoolsPageTab /\t/
syntax region pctoolsPageString start=/"/ end=/"/ oneline contains=pctoolsPageTab
syntax region pctoolsPageString start=/'/ end=/'/ oneline contains=pctoolsPageTab
syntax match pctoolsPageComment /!.*$/ contains=pctoolsPageTab
syntax match pctoolsPageContinue /&\ze\s*\%(!.*\)\=$/
syntax match pctoolsPageOption /\<\h\w*=/
syntax keyword pctoolsPageSwitch lastenterexit bckdrp noclear nomode nochg caps single alpha noblank
syntax keyword pctoolsPageSwitch autotable longyear shortyear dollar comma mand quick nodsp hide newline key
syntax match pctoolsPageCommand /^\s*\%(entry\|display\|search\|table\|tblitm\)\>/
syntax match pctoolsPageNumber /=\zs-\=\d\+\>/

" The image: markers (the character and its name), fill characters, tabs.
syntax case match
execute 'syntax match pctoolsPageEntry /' . s:entry . '[0-9A-Za-z]/ contained'
execute 'syntax match pctoolsPageDisplay /' . s:display . '[0-9A-Za-z]/ contained'
execute 'syntax match pctoolsPageMark /' . s:mark . '[0-9A-Za-z]/ contained'
execute 'syntax match pctoolsPageFill /\%(' . s:fill . '\)\+/ contained'
syntax match pctoolsPageImageTab /\t/ contained
syntax region pctoolsPageImage matchgroup=pctoolsPageSection
      \ start=/\c^\s*image\s*\%(!.*\)\=$/ end=/^\%(entry\|display\)\s*$/
      \ contains=pctoolsPageEntry,pctoolsPageDisplay,pctoolsPageMark,pctoolsPageFill,pctoolsPageImageTab
syntax case ignore

" The code section, to the end of the file.
syntax region pctoolsPageCode matchgroup=pctoolsPageSection start=/^\s*code\>.*$/ end=/\%$/
      \ contains=@pctoolsPageC

syntax sync fromstart

highlight default link pctoolsPageComment Comment
highlight default link pctoolsPageString String
highlight default link pctoolsPageContinue Special
highlight default link pctoolsPageOption Statement
highlight default link pctoolsPageSwitch Statement
highlight default link pctoolsPageCommand Statement
highlight default link pctoolsPageNumber Number
highlight default link pctoolsPageSection PreProc
highlight default link pctoolsPageEntry Identifier
highlight default link pctoolsPageDisplay Constant
highlight default link pctoolsPageMark Special
highlight default link pctoolsPageFill Underlined
highlight default link pctoolsPageTab Error
highlight default link pctoolsPageImageTab Error

let b:current_syntax = 'pctools_pagedef'
