$a
a  b
