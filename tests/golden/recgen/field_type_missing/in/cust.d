custno        ! the type is missing
