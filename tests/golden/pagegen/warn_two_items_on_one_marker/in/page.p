image

    Zip: @a______   City: @b__________
entry
zip at=a
city at=b
state at=a
code
