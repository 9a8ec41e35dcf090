$contents Common help
Back to the shop.
$tag SHOP.HLP index
See also printing.
$tag print.hlp setup
$end
$keys Keys
Esc leaves the page.
$end
