name typ st20
