#!/usr/bin/env bash
# Times four programs of the game language through trv2-script (bytecode and
# tree interpreters) and the same programs in Lua 5.4 and in LuaJIT's
# interpreter (`luajit -joff`, its compiler off; setup.sh installs it), and
# prints each time with its ratios to both; then game code's shape
# (instances_bench: a script called per instance per step, beside
# instances.lua); then fib(32) as whole processes (start and exit included).
# Both sides time only the work, not the process start: trv2-script --time
# gives the processor seconds of its compile and run, bench.lua its own
# os.clock() seconds. Each figure is the median of RUNS runs (5 by default),
# ours and the two Luas taking turns run by run, so that a change in the
# machine's load falls on all alike; the tree interpreter, far slower, runs
# TREE_RUNS times (1 by default) and gives its best.
# Usage: [PEERS=.../bench.lua] bench/interpreters/run.sh [build dir]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../../build}"
script="$build/game/trv2-script"
instances="$build/bench/instances_bench"
# The Lua programs beside the project's folder (PEERS names them elsewhere).
peers="${PEERS:-$here/../../../shared/peers/lua-vm/bench.lua}"
runs=${RUNS:-5}
tree_runs=${TREE_RUNS:-1}

"$here/setup.sh" || echo "(LuaJIT could not be installed: its column stays empty)" >&2
have_lua=0 have_jit=0
if command -v lua5.4 > /dev/null; then have_lua=1; fi
if command -v luajit > /dev/null; then have_jit=1; fi

least() { printf '%s\n' "$@" | sort -g | head -n 1; }
median() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
ratio() { if [ -n "$2" ]; then printf "%.2f" "$(echo "$1 / $2" | bc -l)"; else echo -; fi; }

ours_once() {  # trv2-script's options: its --time seconds
    "$script" --time "$@" 2>&1 > /dev/null | sed -n 's/^time=\([0-9.]*\)s$/\1/p'
}
instances_once() { "$instances" "$@" 2>&1 > /dev/null | sed -n 's/^time=\([0-9.]*\)s$/\1/p'; }
lua_instances_once() { "$@" "$here/instances.lua" | sed -n 's/^instances=[0-9.]* \([0-9.]*\)s$/\1/p'; }

# Times of every run, by "side:program".
declare -A times
add() { times[$1]="${times[$1]:-} $2"; }
read_peers() {  # side, interpreter command: bench.lua's "name=result time" lines
    local side=$1 line
    shift
    [ -f "$peers" ] || return 0
    while read -r line; do
        local key=${line%%=*} time=${line##* }
        add "$side:$key" "${time%s}"
    done < <("$@" "$peers")
}

programs=(fib:fib30 loop:loop50M concat:concat100k array:array1M)
for ((r = 0; r < runs; r++)); do
    for pair in "${programs[@]}"; do add "ours:${pair%%:*}" "$(ours_once "$here/${pair%%:*}.txt")"; done
    if [ -x "$instances" ]; then add ours:instances "$(instances_once)"; fi
    if [ $have_lua = 1 ]; then
        read_peers lua lua5.4
        add lua:instances "$(lua_instances_once lua5.4)"
    fi
    if [ $have_jit = 1 ]; then
        read_peers jit luajit -joff
        add jit:instances "$(lua_instances_once luajit -joff)"
    fi
done
median_of() { if [ -n "${times[$1]:-}" ]; then median ${times[$1]}; fi; }

printf "%-12s %10s %10s %10s %12s %9s %9s\n" program bytecode tree lua5.4 "luajit -joff" "/ lua" "/ luajit"
row() {  # program, its key in bench.lua, its tree time
    local bytecode lua jit
    bytecode=$(median_of "ours:$1")
    lua=$(median_of "lua:$2")
    jit=$(median_of "jit:$2")
    printf "%-12s %10.3f %10.3f %10s %12s %9s %9s\n" "$1" "$bytecode" "$3" "${lua:--}" "${jit:--}" \
        "$(ratio "$bytecode" "$lua")" "$(ratio "$bytecode" "$jit")"
}
for pair in "${programs[@]}"; do
    program=${pair%%:*}
    tree=$(least "$(for ((r = 0; r < tree_runs; r++)); do ours_once --tree "$here/$program.txt"; done)")
    row "$program" "${pair##*:}" "$tree"
done
if [ -x "$instances" ]; then
    # 1,000 instances, 200 steps: 200,000 step runs, each with one script call.
    tree=$(least "$(for ((r = 0; r < tree_runs; r++)); do instances_once --tree; done)")
    row instances instances "$tree"
fi
echo "(median of $runs runs taking turns; tree interpreter: best of $tree_runs; load average $(cut -d' ' -f1-3 /proc/loadavg))"

seconds() {  # processor seconds (user and system) of one whole run of a command
    local TIMEFORMAT='%3U %3S'
    { time "$@" > /dev/null 2>&1; } 2>&1 | awk '{print $1 + $2}'
}
# The whole processes take turns as well.
ours_runs=() lua_runs=() jit_runs=()
for ((r = 0; r < runs; r++)); do
    ours_runs+=("$(seconds "$script" "$here/whole/fib.txt")")
    if [ $have_lua = 1 ]; then lua_runs+=("$(seconds lua5.4 "$here/whole/fib.lua")"); fi
    if [ $have_jit = 1 ]; then jit_runs+=("$(seconds luajit -joff "$here/whole/fib.lua")"); fi
done
ours_whole=$(median "${ours_runs[@]}")
line="fib(32), whole process: bytecode ${ours_whole}s"
if [ "${#lua_runs[@]}" -gt 0 ]; then
    lua_whole=$(median "${lua_runs[@]}")
    line="$line, lua5.4 ${lua_whole}s (ratio $(ratio "$ours_whole" "$lua_whole"))"
fi
if [ "${#jit_runs[@]}" -gt 0 ]; then
    jit_whole=$(median "${jit_runs[@]}")
    line="$line, luajit -joff ${jit_whole}s (ratio $(ratio "$ours_whole" "$jit_whole"))"
fi
echo "$line (median of $runs, taking turns)"
