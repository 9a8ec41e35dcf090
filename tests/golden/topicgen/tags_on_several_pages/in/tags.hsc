$orders Order entry
Customer and item are asked first.
$tag cust.hlp custfld
Between the text lines of a page.
$tag items items
Then the quantity.
$tag qty quantity
$page
The second page: see prices.
$tag   prices   price_table   and words after are ignored
$page
No tags on the third page.
$page
Totals
$tag 'totals.hlp' "sums"
$end
