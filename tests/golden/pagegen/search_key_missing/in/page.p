image
@a
entry
a at=a
search itm=a
code
