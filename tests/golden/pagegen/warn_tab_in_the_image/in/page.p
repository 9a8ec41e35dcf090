image

    Name:	@a______
    Zip:     @b____
entry
name at=a
zip at=b
code
