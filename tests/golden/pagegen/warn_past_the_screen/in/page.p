image

    Remarks: @a______________________________________________________________________
    Long text that runs on and on past the right edge of the eighty columns of the PC screen






















    Row 26: &z
entry
remarks at=a
code
