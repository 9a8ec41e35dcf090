$one
Text.
$end

