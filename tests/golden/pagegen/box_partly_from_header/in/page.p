top=0
right=50
image


   text

entry  	
code
