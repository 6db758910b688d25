// A 50-million-step loop summing i mod 7.
var i, s;
s = 0;
for (i = 1; i <= 50000000; i += 1) s += i mod 7;
return s;
