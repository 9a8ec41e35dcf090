bckdrp clear
image
entry
code
