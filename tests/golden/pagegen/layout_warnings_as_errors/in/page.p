image

 Name: @a______
    Zip:  @b____   @c
entry
name at=a
zip at=b
code
