image
@a @b
entry
entry
a at=a
display
entry
