#!/usr/bin/env bash
# Times four programs of the game language through trv2-script (bytecode and
# tree interpreters) and the same programs in Lua 5.4 (and LuaJIT when
# installed), and prints each time with its ratio to Lua 5.4; then game code's
# shape (instances_bench: a script called per instance per step, beside
# instances.lua); then fib(32) as whole processes (start and exit included),
# processor seconds, the median of RUNS runs each, the two taking turns.
# Both sides time only the work, not the process start: trv2-script --time
# gives the processor seconds of its compile and run, bench.lua its own
# os.clock() seconds. Each figure is the best of RUNS runs (5 by default; the
# tree interpreter, far slower, of TREE_RUNS, 1 by default), which a shared
# machine disturbs least.
# Usage: bench/interpreters/run.sh [build dir]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
script="$build/game/trv2-script"
instances="$build/bench/instances_bench"
peers="$here/../../../shared/peers/lua-vm/bench.lua"
runs=${RUNS:-5}
tree_runs=${TREE_RUNS:-1}

least() { printf '%s\n' "$@" | sort -g | head -n 1; }

ours() {  # runs, then trv2-script's options: the best of its --time seconds
    local count=$1 times=()
    shift
    for ((r = 0; r < count; r++)); do
        local line
        line=$("$script" --time "$@" 2>&1 > /dev/null | sed -n 's/^time=\([0-9.]*\)s$/\1/p')
        times+=("$line")
    done
    least "${times[@]}"
}

declare -A lua_times luajit_times
read_lua() {  # fills the named array with the best of bench.lua's "name=result time" lines
    local interpreter=$1
    local -n into=$2
    for ((r = 0; r < runs; r++)); do
        while read -r line; do
            local key=${line%%=*} time=${line##* }
            time=${time%s}
            if [ -z "${into[$key]:-}" ] || [ "$(echo "$time < ${into[$key]}" | bc -l)" = 1 ]; then into[$key]=$time; fi
        done < <("$interpreter" "$peers")
    done
}
if command -v lua5.4 > /dev/null && [ -f "$peers" ]; then read_lua lua5.4 lua_times; fi
if command -v luajit > /dev/null && [ -f "$peers" ]; then read_lua luajit luajit_times; fi

printf "%-12s %10s %10s %10s %10s %8s\n" program bytecode tree lua5.4 luajit ratio
for pair in fib:fib30 loop:loop50M concat:concat100k array:array1M; do
    program=${pair%%:*}
    key=${pair##*:}
    bytecode=$(ours "$runs" "$here/$program.txt")
    tree=$(ours "$tree_runs" --tree "$here/$program.txt")
    lua=${lua_times[$key]:-}
    jit=${luajit_times[$key]:-}
    ratio="-"
    if [ -n "$lua" ]; then ratio=$(printf "%.2f" "$(echo "$bytecode / $lua" | bc -l)"); fi
    printf "%-12s %10.3f %10.3f %10s %10s %8s\n" "$program" "$bytecode" "$tree" "${lua:--}" "${jit:--}" "$ratio"
done
if [ -x "$instances" ]; then
    # 1,000 instances, 200 steps: 200,000 step runs, each with one script call.
    bytecode=$(least "$(for ((r = 0; r < runs; r++)); do "$instances" 2>&1 > /dev/null | sed -n 's/^time=\([0-9.]*\)s$/\1/p'; done)")
    tree=$(least "$(for ((r = 0; r < tree_runs; r++)); do "$instances" --tree 2>&1 > /dev/null | sed -n 's/^time=\([0-9.]*\)s$/\1/p'; done)")
    lua="-"
    ratio="-"
    if command -v lua5.4 > /dev/null; then
        lua=$(least "$(for ((r = 0; r < runs; r++)); do lua5.4 "$here/instances.lua" | sed -n 's/^instances=[0-9.]* \([0-9.]*\)s$/\1/p'; done)")
        ratio=$(printf "%.2f" "$(echo "$bytecode / $lua" | bc -l)")
    fi
    printf "%-12s %10.3f %10.3f %10s %10s %8s\n" instances "$bytecode" "$tree" "$lua" - "$ratio"
fi
echo "(best of $runs runs; tree interpreter: best of $tree_runs; load average $(cut -d' ' -f1-3 /proc/loadavg))"

median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
seconds() {  # processor seconds (user and system) of one whole run of a command
    local TIMEFORMAT='%3U %3S'
    { time "$@" > /dev/null 2>&1; } 2>&1 | awk '{print $1 + $2}'
}
# The two take turns, run by run, so that a change in the machine's load
# falls on both alike.
ours_runs=() lua_runs=()
for ((r = 0; r < runs; r++)); do
    ours_runs+=("$(seconds "$script" "$here/whole/fib.txt")")
    if command -v lua5.4 > /dev/null; then lua_runs+=("$(seconds lua5.4 "$here/whole/fib.lua")"); fi
done
ours_whole=$(median "${ours_runs[@]}")
line="fib(32), whole process: bytecode ${ours_whole}s"
if [ "${#lua_runs[@]}" -gt 0 ]; then
    lua_whole=$(median "${lua_runs[@]}")
    line="$line, lua5.4 ${lua_whole}s, ratio $(printf "%.2f" "$(echo "$ours_whole / $lua_whole" | bc -l)")"
fi
echo "$line (median of $runs, taking turns)"
