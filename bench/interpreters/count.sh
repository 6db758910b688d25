#!/usr/bin/env bash
# Counts the machine instructions of the interpreter programs at smaller sizes
# (valgrind --tool=callgrind), which a shared machine's load does not move:
# each program's count less that of the same process doing no work (the
# start and exit), divided by its units of work; Lua 5.4 and LuaJIT's
# interpreter (`luajit -joff`, when installed: setup.sh) counted the same way.
# Usage: bench/interpreters/count.sh [build dir]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
script="$build/game/trv2-script"
instances="$build/bench/instances_bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() {  # the instructions of one run of the command
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 > /dev/null |
        sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
}
per() { echo "($1 - $2) / $3" | bc; }  # instructions, at rest, units

mkdir -p "$work/fib" "$work/none"
sed 's/fib(30)/fib(22)/' "$here/fib.txt" > "$work/fib/fib.txt"
sed 's/50000000/1000000/' "$here/loop.txt" > "$work/loop.txt"
sed 's/100000/20000/' "$here/concat.txt" > "$work/concat.txt"
sed 's/i < 1000;/i < 100;/g' "$here/array.txt" > "$work/array.txt"
echo 'return 0;' > "$work/none/none.txt"
cat > "$work/lua.lua" <<'LUA'
local which = arg[1]
if which == "fib" then local function fib(n) if n < 2 then return n end return fib(n-1) + fib(n-2) end print(fib(22))
elseif which == "loop" then local s = 0 for i = 1, 1000000 do s = s + i % 7 end print(s)
elseif which == "concat" then local str = "" for i = 1, 20000 do str = str .. "x" end print(#str)
elseif which == "array" then local a = {} for i = 1, 100000 do a[i] = i * 2 end local s = 0 for i = 1, 100000 do s = s + a[i] end print(s)
end
LUA

# fib(22) makes 57,313 calls (and the first one).
jit=(luajit -joff)
command -v luajit > /dev/null || jit=()
rest=$(count "$script" "$work/none/none.txt")
lua_rest=$(count lua5.4 "$work/lua.lua" none)
jit_rest=""
if [ ${#jit[@]} -gt 0 ]; then jit_rest=$(count "${jit[@]}" "$work/lua.lua" none); fi
jit_per() {  # lua.lua's program, units: LuaJIT's interpreter's count, or "-"
    if [ ${#jit[@]} -gt 0 ]; then per "$(count "${jit[@]}" "$work/lua.lua" "$1")" "$jit_rest" "$2"; else echo -; fi
}
printf "%-40s %10s %10s %12s\n" "per unit of work" ours lua5.4 "luajit -joff"
printf "%-40s %10s %10s %12s\n" "fib(22): per script call" "$(per "$(count "$script" "$work/fib/fib.txt")" "$rest" 57314)" \
    "$(per "$(count lua5.4 "$work/lua.lua" fib)" "$lua_rest" 57313)" "$(jit_per fib 57313)"
printf "%-40s %10s %10s %12s\n" "1,000,000 steps of i mod 7: per step" "$(per "$(count "$script" "$work/loop.txt")" "$rest" 1000000)" \
    "$(per "$(count lua5.4 "$work/lua.lua" loop)" "$lua_rest" 1000000)" "$(jit_per loop 1000000)"
printf "%-40s %10s %10s %12s\n" "20,000 appends: per append" "$(per "$(count "$script" "$work/concat.txt")" "$rest" 20000)" \
    "$(per "$(count lua5.4 "$work/lua.lua" concat)" "$lua_rest" 20000)" "$(jit_per concat 20000)"
printf "%-40s %10s %10s %12s\n" "100 x 1,000 array cells: per cell" "$(per "$(count "$script" "$work/array.txt")" "$rest" 100000)" \
    "$(per "$(count lua5.4 "$work/lua.lua" array)" "$lua_rest" 100000)" "$(jit_per array 100000)"
if [ -x "$instances" ]; then
    # 1,000 instances, 20 steps: 20,000 step runs, each with one script call.
    jit_instances=-
    if [ ${#jit[@]} -gt 0 ]; then
        jit_instances=$(per "$(count "${jit[@]}" "$here/instances.lua" 1000 20)" "$(count "${jit[@]}" "$here/instances.lua" 1000 0)" 20000)
    fi
    printf "%-40s %10s %10s %12s\n" "instances: per instance step" \
        "$(per "$(count "$instances" 1000 20)" "$(count "$instances" 1000 0)" 20000)" \
        "$(per "$(count lua5.4 "$here/instances.lua" 1000 20)" "$(count lua5.4 "$here/instances.lua" 1000 0)" 20000)" \
        "$jit_instances"
fi
