" Vim syntax file
" Language:    pctools record definition (recgen, .d)
"
" The header section (record settings and fields "name typ=st20"), the
" index section after "indexes", the key section after "keys", with "!"
" comments and a trailing "&" that continues the line, then the code
" section after "code", which is C. A tab outside the C code is an error:
" the converter takes only blanks between words.

if exists('b:current_syntax')
  finish
endif

syntax include @pctoolsRecC syntax/c.vim
unlet! b:current_syntax

syntax case ignore

syntax match pctoolsRecTab /\t/
syntax region pctoolsRecString start=/"/ end=/"/ oneline contains=pctoolsRecTab
syntax region pctoolsRecString start=/'/ end=/'/ oneline contains=pctoolsRecTab
syntax match pctoolsRecComment /!.*$/ contains=pctoolsRecTab
syntax match pctoolsRecContinue /&\ze\s*\%(!.*\)\=$/
syntax match pctoolsRecOption /\<\h\w*=/
syntax match pctoolsRecNumber /=\zs-\=\d\+\>/
syntax case match
syntax match pctoolsRecType /\%(\<typ=\)\@<=\%(\%(st\|rs\|sh\|ln\|fl\|db\)\d\+\|ch\|dt\|tm\)\>/
syntax case ignore
syntax match pctoolsRecSection /^\s*\%(indexes\|keys\)\s*\%(!.*\)\=$/

syntax region pctoolsRecCode matchgroup=pctoolsRecSection start=/^\s*code\>.*$/ end=/\%$/
      \ contains=@pctoolsRecC

syntax sync fromstart

highlight default link pctoolsRecComment Comment
highlight default link pctoolsRecString String
highlight default link pctoolsRecContinue Special
highlight default link pctoolsRecOption Statement
highlight default link pctoolsRecNumber Number
highlight default link pctoolsRecType Type
highlight default link pctoolsRecSection PreProc
highlight default link pctoolsRecTab Error

let b:current_syntax = 'pctools_recdef'
