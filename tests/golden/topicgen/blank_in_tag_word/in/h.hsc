$a
x
$tag "my file" p
