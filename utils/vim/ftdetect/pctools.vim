" File types of the pctools definitions: page definitions (.p, pagegen),
" record definitions (.d, recgen) and help sources (.hsc, topicgen).
"
" Vim knows other languages by these extensions (Pascal .p, D .d, Haskell
" .hsc), so a file is taken for a definition only when its text shows it:
" the command "image" that ends a page's header, "indexes" that ends a
" record's, or a help source's first line, the "$name" of a passage.

function! s:PctoolsDefinition(word, type) abort
  for lnum in range(1, min([line('$'), 1000]))
    if getline(lnum) =~? '^\s*' . a:word . '\s*\%(!.*\)\=$'
      execute 'setlocal filetype=' . a:type
      return
    endif
  endfor
endfunction

autocmd BufNewFile,BufRead *.p,*.P call s:PctoolsDefinition('image', 'pctools_pagedef')
autocmd BufNewFile,BufRead *.d,*.D call s:PctoolsDefinition('indexes', 'pctools_recdef')
function! s:PctoolsHelp() abort
  if getline(1) =~# '^\$\S'
    setlocal filetype=pctools_helpsrc
  endif
endfunction

autocmd BufNewFile,BufRead *.hsc,*.HSC call s:PctoolsHelp()
