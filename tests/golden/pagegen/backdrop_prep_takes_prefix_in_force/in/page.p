prefix=first
bckdrp title="One" clrfnc=app_clear
prefix=second
bckdrp noclear
image
entry
code
