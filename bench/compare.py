#!/usr/bin/env python3
"""Our engine and Godot 3 doing the same work, measured alternately in one run.

    bench/compare.py [--rounds N] [--quick] [--no-build]

(Not plain `bench/compare`: the benches have bench/ on their include path, where a file of that
name would stand in for the standard <compare> header.)

Builds our benches with the release preset, installs the Debian package godot3-server when it is
missing (through apt-get; needs root), then runs, case by case and round by round, our benchmark
and the matching Godot project from bench/peers/godot, one after the other, so both meet the same
machine load. Prints one table: case, ours, theirs and the ratio (theirs / ours: how many times
less time we take), with the median over the rounds.

Cases:
  update/N    N components (ours) or nodes (Godot) with a one-line per-frame hook; ns per
              component and frame. Ours: UpdatePhaseBench. Godot: the `update` project.
  routine/N   the same work in a routine resumed every frame (ours only).
  trigger/N   one moving body of four boxes and a sphere among N static box zones, one physics
              step; microseconds per step. Ours: TriggerBench. Godot: the `trigger` project,
              with its default engine (Bullet) and with GodotPhysics; with --fixed-fps 60 one
              Godot frame is one physics step, so its frame time is the figure.
All figures are wall-clock time.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release")
PEERS = os.path.join(ROOT, "bench", "peers", "godot")
GODOT = "godot3-server"

UPDATE_SIZES = [1000, 10000, 100000]
TRIGGER_SIZES = [50, 200, 800, 3200, 12800]
ENGINES = [("Bullet", "DEFAULT"), ("GodotPhysics", "GodotPhysics")]


def run(cmd, **kwargs):
    return subprocess.run(cmd, check=True, text=True, capture_output=True, **kwargs)


def build():
    print("building the release benches ...", file=sys.stderr)
    subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", "--preset", "release", "--target", "UpdatePhaseBench",
                    "TriggerBench"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def ensure_godot(install):
    if shutil.which(GODOT):
        return True
    if not install:
        return False
    print(f"{GODOT} is missing: installing the Debian package ...", file=sys.stderr)
    apt = shutil.which("apt-get")
    if apt is None:
        print("no apt-get here; Godot's columns stay empty", file=sys.stderr)
        return False
    prefix = [] if os.geteuid() == 0 else ["sudo", "-n"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    result = subprocess.run(prefix + [apt, "install", "-y", GODOT], env=env)
    if result.returncode != 0:
        print(f"installing {GODOT} failed (exit {result.returncode}); Godot's columns stay empty",
              file=sys.stderr)
    return shutil.which(GODOT) is not None


def ours(binary, name, min_time):
    """Wall time of one benchmark, in its own unit (ns for updates, us for trigger steps)."""
    out = run([os.path.join(BUILD, binary), f"--benchmark_filter=^{name}$",
               f"--benchmark_min_time={min_time}", "--benchmark_format=json"]).stdout
    bench = json.loads(out)["benchmarks"][0]
    if bench.get("error_occurred"):
        raise RuntimeError(f"{name}: {bench.get('error_message')}")
    if bench.get("allocs_per_frame", bench.get("allocs/step", 0.0)) != 0.0:
        print(f"warning: {name} allocates in steady frames", file=sys.stderr)
    return bench["real_time"]


class Godot:
    """Runs the peer projects from a scratch copy, so nothing is written into the repository."""

    def __init__(self):
        self.scratch = tempfile.mkdtemp(prefix="godot-peers-")
        # Godot's user data and settings go to the scratch folder, not the user's home.
        self.env = dict(os.environ, HOME=self.scratch, XDG_DATA_HOME=self.scratch,
                        XDG_CONFIG_HOME=self.scratch, XDG_CACHE_HOME=self.scratch,
                        LANG="C.UTF-8")
        self.update = os.path.join(self.scratch, "update")
        shutil.copytree(os.path.join(PEERS, "update"), self.update)
        self.trigger = {}
        for label, engine in ENGINES:
            path = os.path.join(self.scratch, "trigger-" + label)
            shutil.copytree(os.path.join(PEERS, "trigger"), path)
            with open(os.path.join(path, "override.cfg"), "w") as f:
                f.write(f'[physics]\n\n3d/physics_engine="{engine}"\n')
            self.trigger[label] = path

    def close(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def result(self, project, arg):
        out = run([GODOT, "--path", project, "--fixed-fps", "60", "--", arg],
                  env=self.env, timeout=600).stdout
        for line in out.splitlines():
            if line.startswith("ERROR "):
                raise RuntimeError(f"godot {arg}: {line}")
            if line.startswith("RESULT "):
                return float(line.split()[2])
        raise RuntimeError(f"godot {arg}: no result in its output")


def measure(rounds, quick, godot):
    min_time = "0.1" if quick else "0.5"
    samples = {}

    def add(case, column, value):
        samples.setdefault(case, {}).setdefault(column, []).append(value)

    for r in range(rounds):
        print(f"round {r + 1} of {rounds} ...", file=sys.stderr)
        if r > 0:
            print_table(medians(samples), sys.stderr)  # what the rounds so far give
        for n in UPDATE_SIZES:
            case = f"update/{n}"
            add(case, "ours", ours("UpdatePhaseBench", f"BM_UpdatePhase/{n}", min_time) / n)
            if godot:
                add(case, "Godot", godot.result(godot.update, f"--nodes={n}"))
            case = f"routine/{n}"
            add(case, "ours", ours("UpdatePhaseBench", f"BM_RoutinePhase/{n}", min_time) / n)
        for n in TRIGGER_SIZES:
            case = f"trigger/{n}"
            add(case, "ours", ours("TriggerBench", f"BM_TriggerStep/{n}", min_time))
            if godot:
                for label, _ in ENGINES:
                    add(case, label, godot.result(godot.trigger[label], f"--zones={n}"))
    return medians(samples)


def medians(samples):
    return {case: {col: statistics.median(v) for col, v in cols.items()}
            for case, cols in samples.items()}


def print_table(results, out=sys.stdout):
    columns = ["Godot"] + [label for label, _ in ENGINES]
    header = f"{'case':<16}{'unit':>6}{'ours':>12}"
    for c in columns:
        header += f"{c:>14}{'ratio':>9}"
    print(header, file=out)
    for case, cols in results.items():
        unit = "us" if case.startswith("trigger") else "ns"
        line = f"{case:<16}{unit:>6}{cols['ours']:>12.2f}"
        for c in columns:
            if c in cols:
                line += f"{cols[c]:>14.2f}{cols[c] / cols['ours']:>8.1f}x"
            else:
                line += f"{'-':>14}{'-':>9}"
        print(line, file=out)

    def own(prefix, big, small):
        return results[f"{prefix}/{big}"]["ours"] / results[f"{prefix}/{small}"]["ours"]

    print(file=out)
    print(f"ours, trigger step at 12800 zones / at 50:    {own('trigger', 12800, 50):.2f}x", file=out)
    print(f"ours, update at 100k / at 1k, per component:  {own('update', 100000, 1000):.2f}x",
          file=out)
    print(f"ours, routines at 100k / at 1k, per component: {own('routine', 100000, 1000):.2f}x",
          file=out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=3, help="alternations per case (median)")
    parser.add_argument("--quick", action="store_true", help="shorter runs of our benches")
    parser.add_argument("--no-build", action="store_true", help="use the benches already built")
    parser.add_argument("--no-install", action="store_true", help="never install Godot")
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")
    if not args.no_build:
        build()
    godot = Godot() if ensure_godot(not args.no_install) else None
    if godot is None:
        print(f"{GODOT} is not available: only our figures are shown", file=sys.stderr)
    try:
        results = measure(args.rounds, args.quick, godot)
    finally:
        if godot:
            godot.close()
    print_table(results)


if __name__ == "__main__":
    main()
