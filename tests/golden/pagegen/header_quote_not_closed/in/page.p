hlp='help
image
entry
code
