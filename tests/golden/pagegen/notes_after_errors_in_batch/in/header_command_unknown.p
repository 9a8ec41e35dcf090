title="Customers"
image
entry
code
