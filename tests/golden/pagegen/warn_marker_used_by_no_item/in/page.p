image

    Order no.: @a______

    Questions: orders@shop.example
entry
order at=a
code
