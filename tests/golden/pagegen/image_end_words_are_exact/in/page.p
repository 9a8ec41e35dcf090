image
 entry
Entry
display!
entryx
