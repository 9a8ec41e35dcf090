image

  left
                                                                      reaching


entry
code
