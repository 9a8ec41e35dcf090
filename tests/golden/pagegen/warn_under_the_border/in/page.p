bottom=5
right=20
image

 Name: @a__________
    Zip:  @b____
    City: @c______
    F1 Help
entry
name at=a
zip at=b
city at=c
code
