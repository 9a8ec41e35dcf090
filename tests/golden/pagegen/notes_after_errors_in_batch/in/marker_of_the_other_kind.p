image
 No: @a______
 Total: ^b______
entry
custno at=a
total at=b
code
