image
@a
entry
a at=a
search key=k itm=a/m/x
code
