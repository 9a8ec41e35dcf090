$a
$tag f p
x
