$one
Text.
$end

$two
