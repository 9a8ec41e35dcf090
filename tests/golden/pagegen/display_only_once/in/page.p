image
^a ^b
display
a at=a
entry
display
