$custno Customer number
Five digits; see keys, names and the contents.
$tag B keys
$tag a.hlp name
$tag b.hsc contents
$end
$name Name
Up to 30 characters.
$end
