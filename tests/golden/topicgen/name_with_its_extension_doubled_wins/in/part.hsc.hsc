$two
