from an earlier run
