! The record of the page's items (same prefix).
name typ=st10
zip typ=st5
indexes
keys
code
