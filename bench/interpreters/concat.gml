// 100,000 one-character string appends.
var s, i;
s = "";
for (i = 0; i < 100000; i += 1) s += "x";
return string_length(s);
