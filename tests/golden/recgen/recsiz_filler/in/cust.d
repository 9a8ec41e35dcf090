recsiz=64
custno typ=st8
name typ=st20
visits typ=sh0
indexes
keys
code
