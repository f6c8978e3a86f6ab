#!/usr/bin/env bash
# The simulator's command line as a user types it: each case gives the arguments, the exit status
# and a text the output must contain. Usage: CommandLineTest.sh COMMUTER_SIM SCRATCH_DIR
set -uo pipefail
sim="$1"
scratch="$2"
rm -rf "$scratch" && mkdir -p "$scratch/script-dir" "$scratch/held"
printf '0 speed 1e-40\n' >"$scratch/tiny.txt"
: >"$scratch/empty.txt"
touch "$scratch/a-file"
failed=0

# expect STATUS TEXT -- ARGS...
expect() {
    local status="$1" text="$2"
    shift 3
    local out rc
    out=$("$sim" "$@" 2>&1)
    rc=$?
    if [[ $rc -ne $status ]] || [[ "$out" != *"$text"* ]]; then
        echo "FAIL: commuter-sim $* -> exit $rc (want $status), output lacks '$text':"
        echo "$out" | tail -5
        failed=1
    fi
}

d="--data-dir $scratch/data"
expect 0 "usage:" -- play --help
expect 2 "--level takes a level number from 1" -- play $d --level 0
expect 2 "--level takes a level number from 1" -- play $d --level -1
expect 2 "--level takes a level number from 1" -- play $d --level 3abc
expect 2 "from 1 to 12" -- play $d --level 13
expect 2 "--train takes a train number from 0 to 3" -- play $d --level 1 --train 99
expect 2 "--train takes a train number from 0" -- play $d --level 1 --train -1
expect 2 "--max-seconds takes a number of seconds above 0" -- play $d --max-seconds nan
expect 2 "--max-seconds takes a number of seconds above 0" -- play $d --max-seconds -5
expect 2 "--seed takes a whole number" -- play $d --seed 12x
expect 2 "it is a directory" -- play $d --script "$scratch/script-dir"
expect 2 "cannot read the script" -- play $d --script "$scratch/no-such-file"
expect 2 "--level needs a value" -- play $d --level
expect 2 "unknown option '--levle'" -- play $d --levle 1
# A subnormal speed is a number like any other.
expect 1 "ended at script" -- play $d --level 1 --script "$scratch/tiny.txt"
expect 1 "ended at script" -- play $d --level 1 --script "$scratch/empty.txt"
# A data folder below a file cannot hold saves: the run says so and fails.
expect 3 "Progress could not be saved: " -- play --data-dir "$scratch/a-file/data" --level 1 --max-seconds 5
# Another game holds the folder: nothing is played and nothing changes.
if [[ -n "${COMMUTER_SIM_WITHOUT_FLOCK:-}" ]]; then
    echo "skipped, native only: a folder in use (flock does nothing under emscripten)"
    exit $failed
fi
"$sim" play --data-dir "$scratch/held" --level 1 --max-seconds 3 >/dev/null 2>&1
before=$(cat "$scratch/held/prefs.json")
out=$(flock "$scratch/held/prefs.lock" "$sim" play --data-dir "$scratch/held" --level 1 2>&1)
rc=$?
if [[ $rc -ne 2 || "$out" != *"is in use by another game"* ]]; then
    echo "FAIL: a folder in use gave exit $rc: $out"
    failed=1
fi
if [[ "$(cat "$scratch/held/prefs.json")" != "$before" ]]; then
    echo "FAIL: a run on a folder in use changed its save"
    failed=1
fi
exit $failed
