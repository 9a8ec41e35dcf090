bckdrp
prep=myprep
image
entry
code
