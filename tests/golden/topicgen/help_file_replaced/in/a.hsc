$a
Text.
