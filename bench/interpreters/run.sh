#!/usr/bin/env bash
# Times four programs of the game language through trv2-script (bytecode and
# tree interpreters) and the same programs in Lua 5.4 (and LuaJIT when
# installed), and prints each time with its ratio to Lua 5.4.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
script="$build/game/trv2-script"
peers="$here/../../../shared/peers/lua-vm/bench.lua"

seconds() {  # the wall time of a command in seconds, its output discarded
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

declare -A lua_times luajit_times
read_lua() {  # fills the named array from bench.lua's "name=result time" lines
    local interpreter=$1
    local -n into=$2
    while read -r line; do
        local key=${line%%=*} time=${line##* }
        into[$key]=${time%s}
    done < <("$interpreter" "$peers")
}
if command -v lua5.4 > /dev/null && [ -f "$peers" ]; then read_lua lua5.4 lua_times; fi
if command -v luajit > /dev/null && [ -f "$peers" ]; then read_lua luajit luajit_times; fi

printf "%-12s %10s %10s %10s %10s %8s\n" program bytecode tree lua5.4 luajit ratio
for pair in fib:fib30 loop:loop50M concat:concat100k array:array1M; do
    program=${pair%%:*}
    key=${pair##*:}
    bytecode=$(seconds "$script" "$here/$program.txt")
    tree=$(seconds "$script" --tree "$here/$program.txt")
    lua=${lua_times[$key]:-}
    jit=${luajit_times[$key]:-}
    ratio="-"
    if [ -n "$lua" ]; then ratio=$(printf "%.1f" "$(echo "$bytecode / $lua" | bc -l)"); fi
    printf "%-12s %10.3f %10.3f %10s %10s %8s\n" "$program" "$bytecode" "$tree" "${lua:--}" "${jit:--}" "$ratio"
done
