$a
x
$page
$tag f p
