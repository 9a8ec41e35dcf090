image

   
entry
code
