// Filling and summing an array of 1,000,000 numbers (one dimension holds at
// most 32,000 cells: 1,000 rows of 1,000).
var a, i, j, s;
for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) a[i, j] = (i * 1000 + j + 1) * 2;
s = 0;
for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) s += a[i, j];
return s;
