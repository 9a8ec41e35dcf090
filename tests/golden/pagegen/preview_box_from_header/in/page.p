! The box is given, larger than the text needs.
top=2
bottom=12
left=2
right=60
image



     Part no.: @a____
     Name:     @b______________


     ^c
entry
partno at=a
name at=b
display
stock at=c width=6
code
