indexes
keys
code
