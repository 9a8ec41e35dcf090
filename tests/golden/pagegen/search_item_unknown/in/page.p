image
@a
entry
CustNo at=a
search key=k itm=CustNo
code
