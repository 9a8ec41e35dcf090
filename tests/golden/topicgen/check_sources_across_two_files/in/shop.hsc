$index Shop help
See Account and the common keys.
$tag shop.hlp acount
$tag common.hlp keys
$page
Second page: back to the contents.
$tag common contents
$end
$account Accounts
An account holds the customer's orders and payments; its balance is kept up to date.
$end
$account Accounts again
A second passage of the same name.
$end
$limits Limits of the order entry program: customers, orders, lines per order, and prices
Nine hundred and ninety-nine lines per order.
$end
