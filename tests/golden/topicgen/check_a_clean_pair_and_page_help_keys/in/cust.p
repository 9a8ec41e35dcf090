! the customer page
prefix=cust
hlp="custpage"
image
 @a____ @b___________
entry
! item  marker options
custno  at=a caps
Name    at=b &
        caps   ! continued
street  at=b
code
name not an item
