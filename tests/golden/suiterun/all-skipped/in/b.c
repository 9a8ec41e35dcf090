int b; /* not yet: SKIPSUITERUN */
