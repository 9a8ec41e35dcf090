image
@a
entry
x at=a
code
int i;
