bckdrp title="T" clear
image
entry
code
