$intro Welcome
See Index for more.
$end
