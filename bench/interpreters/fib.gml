// fib(30) by recursion: the script calls itself by its own name.
if (argument_count == 0) return fib(30);
var n;
n = argument0;
if (n < 2) return n;
return fib(n - 1) + fib(n - 2);
