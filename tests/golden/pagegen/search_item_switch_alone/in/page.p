image
@a
entry
a at=a
search key=k itm=/m
code
