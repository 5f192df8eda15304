local a, b, c = 1
a, b.c, c[a] = b, c, a
return not a == b or #c .. -a ^ 2 >= 1 and a ~= b
