top=-1
bottom=26
left=-2
right=81
image
    Part no.: @a____
entry
part at=a
code
