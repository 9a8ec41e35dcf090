$intro  Getting started
This guide shows the screens of the order entry program.
Each passage is one topic; push F1 on any field.
$page
The second page of the first passage.
$end
$keys
A passage without a title shows its name twice.
$end
$ blank After the dollar sign come blanks
Page one.
$page
$page
Page three follows an empty page.
$page
$end
$last Ends without an end line
The end of the source ends this passage.
