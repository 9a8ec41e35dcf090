desc='Customer file
