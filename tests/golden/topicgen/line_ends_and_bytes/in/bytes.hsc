$crlf Lines with CR LF
A line with trailing blanks   
	A tab stays in the text.
High bytes lose bit 7: Áâã.
A byte 0x8D ends the linelike a CR does.
End
$end
$ctrlz Ctrl-Z ends the source
Last line
$ignored
nothing here is read
