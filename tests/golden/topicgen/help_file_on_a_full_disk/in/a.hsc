$a Title
Some text.
