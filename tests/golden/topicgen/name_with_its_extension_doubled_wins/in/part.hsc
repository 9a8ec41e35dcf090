$one
