bckdrp title=
image
entry
code
