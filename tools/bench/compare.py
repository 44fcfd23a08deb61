#!/usr/bin/env python3
"""Compares two vantorel-bench binaries on this machine, alternated in one run.

Each binary is a built vantorel-bench (it reads data/ beside itself), or --build REF makes one from
a commit in a temporary worktree. The two run one after the other, A B A B ..., at the default thread
count and at LP_NUM_THREADS=2; the script prints each figure's median over the rounds for both and
the ratio new / base. Alternation spreads whatever else the machine does over both sides.

    tools/bench/compare.py --base /tmp/old/build/bin/vantorel-bench --new build/bin/vantorel-bench
    tools/bench/compare.py --build-base main --new build/bin/vantorel-bench --rounds 5 -- --frames 30
"""

import argparse
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

REPO = pathlib.Path(__file__).resolve().parents[2]


def build(ref, where):
    """Builds vantorel-bench and the scene data of `ref` in a detached worktree below `where`."""
    tree = pathlib.Path(where) / "tree"
    subprocess.run(["git", "-C", str(REPO), "worktree", "add", "--detach", str(tree), ref], check=True,
                   stdout=subprocess.DEVNULL)
    build_dir = tree / "build"
    subprocess.run(["cmake", "-S", str(tree), "-B", str(build_dir), "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DVANTOREL_BUILD_TESTS=OFF"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build_dir), "-j", "6", "--target", "vantorel-bench",
                    "vantorel_scene_data"], check=True, stdout=subprocess.DEVNULL)
    return tree, build_dir / "bin" / "vantorel-bench"


def run_bench(binary, threads, bench_args):
    env = dict(os.environ)
    env.pop("LP_NUM_THREADS", None)
    if threads:
        env["LP_NUM_THREADS"] = str(threads)
    command = ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24", str(binary)] + bench_args
    done = subprocess.run(command, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"error: {binary} exited with {done.returncode}:\n{done.stderr}")
    figures = {}
    for line in done.stdout.splitlines():
        name, sep, value = line.partition(": ")
        if sep:
            try:
                figures[name] = float(value)
            except ValueError:
                pass
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     epilog="Arguments after -- go to both benches (e.g. --frames 30).")
    side = parser.add_argument_group("the two sides (a binary, or a commit to build)")
    side.add_argument("--base", help="the vantorel-bench to compare against")
    side.add_argument("--build-base", metavar="REF", help="build the base from this commit")
    side.add_argument("--new", help="the vantorel-bench under test")
    side.add_argument("--build-new", metavar="REF", help="build the new side from this commit")
    parser.add_argument("--rounds", type=int, default=3, help="runs of each binary per thread count (default 3)")
    parser.add_argument("--threads", default="default,2",
                        help="comma-separated LP_NUM_THREADS values, 'default' for unset (default: default,2)")
    parser.add_argument("bench_args", nargs="*", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if bool(args.base) == bool(args.build_base) or bool(args.new) == bool(args.build_new):
        parser.error("give each side either a binary (--base, --new) or a commit (--build-base, --build-new)")
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")

    with tempfile.TemporaryDirectory(prefix="vantorel-compare-") as scratch:
        trees = []
        binaries = {}
        for name, binary, ref in (("base", args.base, args.build_base), ("new", args.new, args.build_new)):
            if ref:
                tree, binary = build(ref, os.path.join(scratch, name))
                trees.append(tree)
            binaries[name] = pathlib.Path(binary).resolve()
            if not binaries[name].is_file():
                parser.error(f"{binary}: no such file")
        try:
            for threads in args.threads.split(","):
                threads = "" if threads == "default" else threads
                results = {"base": [], "new": []}
                loads = []
                for round_index in range(args.rounds):
                    for name in ("base", "new"):
                        print(f"threads {threads or 'default'}: round {round_index + 1}/{args.rounds} {name}",
                              file=sys.stderr, flush=True)
                        loads.append(load_average())
                        results[name].append(run_bench(binaries[name], threads, args.bench_args))
                report(threads or "default", results, loads)
        finally:
            for tree in trees:
                subprocess.run(["git", "-C", str(REPO), "worktree", "remove", "--force", str(tree)], check=False)


def load_average():
    """The machine's one-minute load average: the figures mean little on a busy machine."""
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


def report(threads, results, loads):
    names = [n for n in results["new"][0] if n != "threads"]
    print(f"\nthreads: {threads} ({len(results['new'])} rounds each, medians; "
          f"load average {min(loads):.1f} to {max(loads):.1f}, median {statistics.median(loads):.1f})")
    print(f"{'figure':<28}{'base':>12}{'new':>12}{'new/base':>10}")
    for name in names:
        base = [r[name] for r in results["base"] if name in r]
        new = [r[name] for r in results["new"] if name in r]
        if not new:
            continue
        new_median = statistics.median(new)
        if not base:
            print(f"{name:<28}{'-':>12}{new_median:>12.3f}{'-':>10}")
            continue
        base_median = statistics.median(base)
        ratio = f"{new_median / base_median:.3f}" if base_median else "-"
        print(f"{name:<28}{base_median:>12.3f}{new_median:>12.3f}{ratio:>10}")


if __name__ == "__main__":
    main()
