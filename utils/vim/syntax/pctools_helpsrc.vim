" Vim syntax file
" Language:    pctools help source (topicgen, .hsc)
"
" Passages: a header "$name title", pages of text ended by "$page" or
" "$end", and "$tag file passage" lines that give the tags their targets.
" A tag is the text between two tag marks (the byte 0x01). There are no
" comments and no continuation lines. A tab is an error: the help window
" shows it as a glyph, one column wide.

if exists('b:current_syntax')
  finish
endif

" A passage begins on the first line and on the line after "$end"; any other
" line that begins with "$" and is no command is text.
syntax match pctoolsHelpHeader /\%^\$\S\+/ nextgroup=pctoolsHelpTitle skipwhite
syntax match pctoolsHelpHeader /\%(^\$end\>.*\n\)\@<=\$\S\+/ nextgroup=pctoolsHelpTitle skipwhite
syntax match pctoolsHelpTitle /.*$/ contained
syntax match pctoolsHelpCommand /^\$\%(page\|end\)\>.*$/
syntax match pctoolsHelpTagLine /^\$tag\>/ nextgroup=pctoolsHelpTarget skipwhite
syntax match pctoolsHelpTarget /.*$/ contained
syntax region pctoolsHelpTag matchgroup=pctoolsHelpMark start=/\%x01/ end=/\%x01/ oneline
syntax match pctoolsHelpTab /\t/

syntax sync fromstart

highlight default link pctoolsHelpHeader Title
highlight default link pctoolsHelpTitle Title
highlight default link pctoolsHelpCommand PreProc
highlight default link pctoolsHelpTagLine Statement
highlight default link pctoolsHelpTarget Identifier
highlight default link pctoolsHelpMark Special
highlight default link pctoolsHelpTag Underlined
highlight default link pctoolsHelpTab Error

let b:current_syntax = 'pctools_helpsrc'
