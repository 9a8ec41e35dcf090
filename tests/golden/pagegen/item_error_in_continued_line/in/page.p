image
@a
entry
a at=a &
  caps &
  bogus
code
