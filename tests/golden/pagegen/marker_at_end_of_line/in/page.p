image
  Name: @a___  ^b__  &
entry
code
