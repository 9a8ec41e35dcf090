image
entry
code
if (a != b) x = 1;
puts("a != b");
