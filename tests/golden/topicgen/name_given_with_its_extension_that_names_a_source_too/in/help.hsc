$a A
text
$end
