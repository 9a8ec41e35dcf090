$a
x
$tag '' p
