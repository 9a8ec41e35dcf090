$fees Fees
$5 fee for each late payment.
$Page is not a command, nor is
$pages
$tagged text is text too.
 $tag with a leading blank is text: x y
$page and what follows the command word is ignored
$ENDS here? No, this is text.
$end of the passage; this is ignored
