recsiz=12a
