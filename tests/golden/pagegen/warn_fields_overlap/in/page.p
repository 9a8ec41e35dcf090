prefix=part
image

    Name: @a______ Code: @b__
    Ref:  @c__@d____
entry
name at=a
partcode at=b fld=part_fn.code
ref at=c fld=part_fn.sub
sub at=d
code
