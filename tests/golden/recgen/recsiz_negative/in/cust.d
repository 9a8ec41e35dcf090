recsiz=-1
indexes
keys
code
