image
@a
entry
a at=a
table fncitm=a title="T"
code
