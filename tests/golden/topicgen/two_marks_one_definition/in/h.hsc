$a
one two
$tag f p
$end
