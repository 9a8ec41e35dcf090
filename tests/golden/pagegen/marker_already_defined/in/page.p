image
@a
  @b  Again: ^a @a___
entry
code
