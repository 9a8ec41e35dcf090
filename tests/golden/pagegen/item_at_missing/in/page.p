image
@a
entry
a fld=x caps
code
