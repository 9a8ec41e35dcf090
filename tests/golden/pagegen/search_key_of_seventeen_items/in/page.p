image
@a @b @c @d @e @f @g @h @i @j @k @l @m @n @o @p @q
entry
i1 at=a fld=app_field
i2 at=b fld=app_field
i3 at=c fld=app_field
i4 at=d fld=app_field
i5 at=e fld=app_field
i6 at=f fld=app_field
i7 at=g fld=app_field
i8 at=h fld=app_field
i9 at=i fld=app_field
i10 at=j fld=app_field
i11 at=k fld=app_field
i12 at=l fld=app_field
i13 at=m fld=app_field
i14 at=n fld=app_field
i15 at=o fld=app_field
i16 at=p fld=app_field
i17 at=q fld=app_field
search key="K0" itm=i1 itm=i2 itm=i3 itm=i4 itm=i5 itm=i6 itm=i7 itm=i8 itm=i9 itm=i10 itm=i11 itm=i12 itm=i13 itm=i14 itm=i15/l itm=i16/m itm=i17/m/l
search key="K1" itm=i1/m/l/m itm=i2/l
code
