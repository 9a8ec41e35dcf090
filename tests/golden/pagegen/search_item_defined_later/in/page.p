image
@a @b
entry
a at=a
search key=k itm=b
b at=b
code
