title="Customers"
indexes
keys
code
