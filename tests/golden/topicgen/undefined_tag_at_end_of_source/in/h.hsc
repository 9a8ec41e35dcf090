$a
text
x
