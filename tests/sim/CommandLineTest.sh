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
mkfifo "$scratch/fifo"
printf '0 speed 6\n1e15 wait\n' >"$scratch/far.txt"
printf '1e308 speed 5\n' >"$scratch/farther.txt"
mkdir -p "$scratch/fifo-content" && cp -r "$(dirname "$0")/../../content/." "$scratch/fifo-content/"
rm "$scratch/fifo-content/levels.json" && mkfifo "$scratch/fifo-content/levels.json"
failed=0

# native_only REASON: under node (the web preset's simulator) says the case is skipped, and why.
native_only() {
    if [[ -n "${COMMUTER_SIM_UNDER_NODE:-}" ]]; then
        echo "skipped, native only: $1"
        return 0
    fi
    return 1
}
fifo="opening a FIFO blocks node's whole process, before the simulator can look at it"

# expect STATUS TEXT -- ARGS...
expect() {
    local status="$1" text="$2"
    shift 3
    local out rc
    # A run that blocks on its input is a failure too, not a test that never ends.
    out=$(timeout 120 "$sim" "$@" 2>&1)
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
# Inputs that would block for ever or never end are refused without reading them.
native_only "$fifo" || expect 2 "it is a FIFO, not a regular file" -- play $d --script "$scratch/fifo"
expect 2 "it is a character device, not a regular file" -- play $d --script /dev/zero
native_only "$fifo" || expect 2 "it is a FIFO, not a regular file" -- monkey --replay "$scratch/fifo"
expect 2 "it is a directory, not a regular file" -- monkey --replay "$scratch/script-dir"
native_only "$fifo" ||
    expect 1 "levels.json: /: cannot be read: it is a FIFO, not a regular file" -- validate "$scratch/fifo-content"
native_only "$fifo" ||
    expect 2 "it is a FIFO, not a regular file" -- play $d --content "$scratch/fifo-content" --level 1
# A time that would make the run last practically for ever.
expect 2 "script line 2: the time 1e15 lies beyond 604800 s" -- play $d --script "$scratch/far.txt"
expect 2 "script line 1: the time 1e308 lies beyond" -- play $d --script "$scratch/farther.txt"
# Output that cannot be written is a failure, never success.
expect 2 "--events takes a file to write" -- play $d --level 1 --events "$scratch/script-dir"
expect 2 "--record takes a file to write" -- play $d --level 1 --record "$scratch/script-dir"
expect 3 "could not write the event log to /dev/full" -- play $d --level 1 --max-seconds 3 --events /dev/full
expect 3 "could not write the recording to /dev/full" -- play $d --level 1 --max-seconds 3 --record /dev/full
expect 2 "cannot write the script to $scratch/no-such-dir/s.txt" -- monkey --seed 1 --steps 10 --script-out "$scratch/no-such-dir/s.txt"
expect 2 "cannot write the script to $scratch/script-dir" -- monkey --seed 1 --steps 10 --script-out "$scratch/script-dir"
# An empty data folder name would be the player's own folder.
expect 2 "--data-dir takes a folder, not an empty name" -- play --data-dir "" --level 1
expect 2 "bad option or value: --data-dir" -- monkey --seed 1 --steps 10 --data-dir ""
expect 2 "--level needs a value" -- play $d --level
expect 2 "unknown option '--levle'" -- play $d --levle 1
# A subnormal speed is a number like any other.
expect 1 "ended at script" -- play $d --level 1 --script "$scratch/tiny.txt"
expect 1 "ended at script" -- play $d --level 1 --script "$scratch/empty.txt"
# A data folder below a file cannot hold saves: the run says so and fails.
expect 3 "Progress could not be saved: " -- play --data-dir "$scratch/a-file/data" --level 1 --max-seconds 5
# A file-size limit: the first save fails with a notice, not a signal, and leaves no temp file.
out=$(ulimit -f 0; timeout 120 "$sim" play --data-dir "$scratch/limited" --level 1 --max-seconds 5 2>&1)
rc=$?
if [[ $rc -ne 3 || "$out" != *"Progress could not be saved: cannot write"*"(File too large)"* ]]; then
    echo "FAIL: under a file-size limit: exit $rc: $out"
    failed=1
fi
if compgen -G "$scratch/limited/prefs.json.tmp*" >/dev/null; then
    echo "FAIL: a temp file was left under a file-size limit"
    failed=1
fi
# Another game holds the folder: nothing is played and nothing changes.
if native_only "a folder in use (flock does nothing under emscripten)"; then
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
# prefs.lock made a directory (it once switched the lock off): the folder is still held.
rm -f "$scratch/held/prefs.lock" && mkdir "$scratch/held/prefs.lock"
out=$(flock "$scratch/held" "$sim" play --data-dir "$scratch/held" --level 1 2>&1)
rc=$?
if [[ $rc -ne 2 || "$out" != *"is in use by another game"* ]]; then
    echo "FAIL: a folder in use with prefs.lock a directory gave exit $rc: $out"
    failed=1
fi
exit $failed
