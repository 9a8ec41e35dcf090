name typ=ST20
