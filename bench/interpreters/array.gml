// Filling and summing an array of 1,000,000 numbers.
var a, i, s;
for (i = 1; i <= 1000000; i += 1) a[i - 1] = i * 2;
s = 0;
for (i = 0; i < 1000000; i += 1) s += a[i];
return s;
