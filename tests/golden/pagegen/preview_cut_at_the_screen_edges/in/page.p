top=20
bottom=30
right=120
image
    Stock on hand
    Item: @a__________   Shelf: @b
entry
item at=a
shelf at=b
code
