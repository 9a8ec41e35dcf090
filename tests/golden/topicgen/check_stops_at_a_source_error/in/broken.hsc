$one First
A tag without its end.
$end
