$intro Welcome
See Index for more.
$tag help index
$end
