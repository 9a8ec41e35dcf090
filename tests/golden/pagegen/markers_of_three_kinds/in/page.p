image
@a ^a &a @B ^b &b &A &1 &Z &z &0 _____
@0^0&9
display
entry
e1 at=a fld=app_field
e2 at=B fld=app_field
display
d1 at=a fld=app_field
d2 at=0 fld=app_field
code
