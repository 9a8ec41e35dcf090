custno typ=st8
name	typ=st20
indexes
