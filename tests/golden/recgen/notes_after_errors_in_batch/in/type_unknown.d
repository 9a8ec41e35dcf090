name typ=chr
