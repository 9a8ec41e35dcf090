$a
x
$tag onlyone
