image
  Name: @a___  Street: @-____
entry
code
