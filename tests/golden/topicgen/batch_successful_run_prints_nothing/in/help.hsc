$contents Order entry: help contents
Help is organised in topics. Move to a highlighted word and push
Enter to read about it; Esc goes back to the topic before.

  Customer page       entering and changing customers
$tag order.hlp custpage
  Order lines         items, quantities and prices
$tag order.hlp orderlines
  Keys                the keys that work on every page
$tag order.hlp keys
  Dates               how dates are typed
$tag order.hlp dates
$end
$custpage Customer page
The customer page holds one customer record: number, name,
address, phone, credit limit and the date of the last order.

Type a customer number and push Enter to fetch the customer; an
unknown number starts a new one. Push F10 to keep the changes.
See Keys for the other keys of this page.
$tag order.hlp keys
$page
Fields of the customer page

  Number        five digits, given by the program for new customers
  Name          up to 30 characters; the search key of the list
  Credit limit  in whole dollars; 0 means cash only
  Last order    a date, see Dates
$tag order.hlp dates

The order lines of the customer are one page further on.
$tag order.hlp orderlines
$end
$orderlines Order lines
Each line of an order names one item and its quantity. The price
comes from the price list and may be changed on the line.
$page
$5 fee: a line below the minimum order value carries a fee that
the program adds as the last line of the order.
$page
Push F2 on the item field for the item list.
$tag stock.hlp itemlist
$end
$keys
  Enter     next field         Esc      leave the page
  Up, Down  previous, next line
  F1        this help          F10      keep the changes
$end
$dates Typing dates
A date is typed as month, day and year: 12/21/26 or 12-21-2026.
An empty date field means no date.
$end
