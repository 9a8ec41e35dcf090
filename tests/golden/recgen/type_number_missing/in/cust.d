name typ=st
