top=5
bottom=-1
left=1
right=200
image
  text
entry
code
