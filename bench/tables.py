#!/usr/bin/env python3
"""Prints the Markdown tables of a bench/compare.sh run from its records.

Every figure is a median. A ratio is paired: each round's ratio of the two
programs' times (they ran in the same round, a few seconds apart at most),
then the median over the rounds. Its 95% interval, and those of the slopes,
come from resampling the rounds (a bootstrap with a fixed seed, so the same
records print the same tables).

Usage: tables.py RESULTS.tsv
"""

import random
import sys
import textwrap
from collections import defaultdict

RESAMPLES = 1000
TARGETS = {"floor": 2.0, "peer": 10.0, "cups peer": 6.0, "step": 2.0, "details ms": 2.0}
DETAILS = "veyrant --details"
READING = "reading floor"


def say(text):
    """A paragraph, wrapped as the pages that quote it are."""
    print(textwrap.fill(text, 100, break_long_words=False, break_on_hyphens=False))


def median(values):
    ordered = sorted(values)
    n = len(ordered)
    if n == 0:
        return float("nan")
    middle = n // 2
    return ordered[middle] if n % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def interval(samples):
    ordered = sorted(samples)
    return ordered[int(0.025 * len(ordered))], ordered[int(0.975 * len(ordered)) - 1]


def read(path):
    data = {"env": [], "series": {}, "runs": defaultdict(list),
            "memory": defaultdict(list), "load": defaultdict(dict), "floorlibs": {},
            "machine": None}
    with open(path, encoding="utf-8") as records:
        for line in records:
            fields = line.rstrip("\n").split("\t")
            kind = fields[0]
            if kind == "machine":
                data["machine"] = fields[1:]
            elif kind == "env":
                data["env"].append((fields[1], fields[2]))
            elif kind == "series":
                name, title, item, counts = fields[1:5]
                data["series"][name] = (title, item, [int(n) for n in counts.split(",")])
            elif kind == "floorlibs":
                data["floorlibs"][fields[1]] = [lib for lib in fields[2:] if lib]
            elif kind == "load":
                data["load"][fields[1]][fields[2]] = (fields[3], fields[4])
            elif kind == "run":
                label, round_, _, tool, root_us, tree_us, status, _, leftover = fields[1:10]
                data["runs"][label].append({
                    "round": int(round_), "tool": tool, "ms": float(root_us) / 1000,
                    "tree_ms": float(tree_us) / 1000, "status": int(status),
                    "leftover": int(leftover)})
            elif kind == "memory":
                label, _, tool, largest, ceiling, spaces, status, _ = fields[1:9]
                data["memory"][label].append({
                    "tool": tool, "largest": int(largest) / 1024, "ceiling": int(ceiling) / 1024,
                    "spaces": int(spaces), "status": int(status)})
    return data


class Block:
    """The runs of one block: each tool's times, and the rounds to pair them by."""

    def __init__(self, runs):
        self.tools = []
        self.by_round = defaultdict(dict)
        self.runs = defaultdict(list)
        for run in runs:
            if run["tool"] not in self.tools:
                self.tools.append(run["tool"])
            self.by_round[run["round"]][run["tool"]] = run["ms"]
            self.runs[run["tool"]].append(run)
        self.rounds = sorted(self.by_round)

    def median(self, tool):
        return median(run["ms"] for run in self.runs[tool])

    def tree_median(self, tool):
        return median(run["tree_ms"] for run in self.runs[tool])

    def failed(self, tool):
        return sum(1 for run in self.runs[tool] if run["status"] != 0)

    def leftover(self, tool):
        return sum(run["leftover"] for run in self.runs[tool])

    def ratios(self, top, bottom):
        return [self.by_round[r][top] / self.by_round[r][bottom] for r in self.rounds
                if top in self.by_round[r] and bottom in self.by_round[r]]


def paired(block, top, bottom, rng):
    """The median of each round's ratio top / bottom, and its 95% interval."""
    ratios = block.ratios(top, bottom)
    if not ratios:
        return None
    n = len(ratios)
    samples = [median(ratios[rng.randrange(n)] for _ in range(n)) for _ in range(RESAMPLES)]
    return median(ratios), interval(samples)


def paired_difference(block, top, bottom, rng):
    """The median of each round's difference top - bottom in ms, and its 95% interval."""
    rounds = [r for r in block.rounds if top in block.by_round[r] and bottom in block.by_round[r]]
    if not rounds:
        return None
    differences = [block.by_round[r][top] - block.by_round[r][bottom] for r in rounds]
    n = len(differences)
    samples = [median(differences[rng.randrange(n)] for _ in range(n)) for _ in range(RESAMPLES)]
    return median(differences), interval(samples)


def ratio_text(result, digits=1):
    if result is None:
        return "–"
    value, (low, high) = result
    return f"{value:.{digits}f} ({low:.{digits}f}–{high:.{digits}f})"


def ms(value):
    return f"{value:.2f}" if value < 10 else f"{value:.1f}" if value < 100 else f"{value:.0f}"


def peers_of(block):
    return [tool for tool in block.tools if not tool.startswith(("veyrant", "floor"))]


def fastest_peer(block):
    peers = peers_of(block)
    return min(peers, key=block.median) if peers else None


def memory_of(data, label, tool):
    entries = [m for m in data["memory"].get(label, []) if m["tool"] == tool]
    if not entries:
        return None
    return (median(m["largest"] for m in entries), median(m["ceiling"] for m in entries),
            max(m["spaces"] for m in entries))


def memory_label(label):
    return "bare_x" if label == "bare_x_b2b" else label


def load_text(data, label):
    load = data["load"].get(label, {})
    start = load.get("start", ("?",))[0].split()[0]
    end = load.get("end", ("?",))[0].split()[0]
    return f"load {start} at the start, {end} at the end"


def libraries_text(data, label):
    libs = data["floorlibs"].get(label, [])
    return ", ".join(libs) if libs else "nothing beyond what it links"


def verdict(met):
    return "met" if met else "**not met**"


def print_environments(data, rng, targets):
    envs = [(label, title) for label, title in data["env"] if label != "wine" and data["runs"][label]]
    if not envs:
        return
    print("## The report in each environment")
    print()
    say("Milliseconds from the start of the program until it has exited; x floor and"
          " x veyrant are paired ratios with their 95% intervals.")
    print()
    print("| environment | veyrant | floor | veyrant x floor | fastest peer | its time |"
          " it x veyrant | veyrant's peak MB |")
    print("| --- | ---: | ---: | ---: | --- | ---: | ---: | ---: |")
    for label, title in envs:
        block = Block(data["runs"][label])
        fastest = fastest_peer(block)
        to_floor = paired(block, "veyrant", "floor", rng)
        memory = memory_of(data, memory_label(label), "veyrant")
        peak = "–" if memory is None else f"{memory[1]:.1f}"
        if fastest:
            ahead = paired(block, fastest, "veyrant", rng)
            peer_cells = f"{fastest} | {ms(block.median(fastest))} | {ratio_text(ahead)}"
            goal = TARGETS["cups peer"] if label.startswith("cups") else TARGETS["peer"]
            for peer in peers_of(block):
                if label in ("c", "de_x", "cups3") and peer.startswith("fastfetch"):
                    lead = paired(block, peer, "veyrant", rng)[0]
                    targets.append((f"{title}: at least {goal:.0f} times ahead of {peer}",
                                    lead >= goal, f"{lead:.1f} times"))
        else:
            peer_cells = "– | – | –"
        targets.append((f"{title}: at most {TARGETS['floor']:.0f} times the floor",
                        to_floor[0] <= TARGETS["floor"], f"{to_floor[0]:.2f} times"))
        print(f"| {title} | {ms(block.median('veyrant'))} | {ms(block.median('floor'))} |"
              f" {ratio_text(to_floor, 2)} | {peer_cells} | {peak} |")
    print()
    say("veyrant's peak memory is the ceiling of its process tree (below).")
    print()
    for label, title in envs:
        block = Block(data["runs"][label])
        print(f"### {title}")
        print()
        say(f"{len(block.rounds)} rounds; {load_text(data, label)}. The floor loads:"
              f" {libraries_text(data, label)}.")
        print()
        print("| program | median ms | tree ended, ms | x floor | x veyrant |"
              " peak MB, one process | peak MB, tree ceiling | processes |")
        print("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
        for tool in sorted(block.tools, key=block.median):
            name = tool
            if block.failed(tool):
                name += f" ({block.failed(tool)} runs failed)"
            if block.leftover(tool):
                name += f" ({block.leftover(tool)} processes left running)"
            to_floor = paired(block, tool, "floor", rng) if tool != "floor" else None
            to_veyrant = paired(block, tool, "veyrant", rng) if tool != "veyrant" else None
            memory = memory_of(data, memory_label(label), tool)
            cells = ["–", "–", "–"] if memory is None else [
                f"{memory[0]:.1f}", f"{memory[1]:.1f}", str(memory[2])]
            print(f"| {name} | {ms(block.median(tool))} | {ms(block.tree_median(tool))} |"
                  f" {ratio_text(to_floor)} | {ratio_text(to_veyrant)} | {' | '.join(cells)} |")
        print()


def print_details(data, rng, targets):
    envs = [(label, title) for label, title in data["env"]
            if DETAILS in Block(data["runs"][label]).tools]
    if not envs:
        return
    print("## The details")
    print()
    say("veyrant --report --details beside veyrant --report in the same rounds: the medians, and"
        " the paired difference and ratio (each round's, then their median) with their 95%"
        " intervals.")
    print()
    print("| environment | veyrant ms | with --details ms | difference ms | ratio |")
    print("| --- | ---: | ---: | ---: | ---: |")
    for label, title in envs:
        block = Block(data["runs"][label])
        difference = paired_difference(block, DETAILS, "veyrant", rng)
        ratio = paired(block, DETAILS, "veyrant", rng)
        print(f"| {title} | {ms(block.median('veyrant'))} | {ms(block.median(DETAILS))} |"
              f" {ratio_text(difference, 2)} | {ratio_text(ratio, 2)} |")
        targets.append((f"{title}: the details at most {TARGETS['details ms']:.0f} ms more",
                        difference[0] <= TARGETS["details ms"], f"{difference[0]:.2f} ms more"))
    print()


def fit(points):
    """Least-squares slope through (x, y)."""
    n = len(points)
    mean_x = sum(x for x, _ in points) / n
    mean_y = sum(y for _, y in points) / n
    sxx = sum((x - mean_x) ** 2 for x, _ in points)
    return sum((x - mean_x) * (y - mean_y) for x, y in points) / sxx


def series_figures(counts, medians):
    """The slope of the medians; the per-item cost of each step from one count to the next;
    and how far the last step's exceeds twice the one before it."""
    slope = fit(list(zip(counts, medians)))
    steps = [(medians[i + 1] - medians[i]) / (counts[i + 1] - counts[i])
             for i in range(len(counts) - 1)]
    return slope, steps, steps[-1] - TARGETS["step"] * steps[-2]


def print_series(data, rng, targets):
    if not data["series"]:
        return
    print("## Scaling series")
    print()
    say("C locale, no display; every count of a series in one block, veyrant, the floor and the"
        " reading floor at each count, all interleaved. The reading floor is the floor that also"
        " reads /proc/self/mountinfo once, calls statvfs on each mount in it and writes each"
        " mount and each environment string out in one write: the system calls that any program"
        " printing the mounts or the environment has to make. The cost per item is the"
        " least-squares slope through the medians, with its 95% interval; veyrant's own is that"
        " of each round's difference from the floor at the same count, and beyond the reading"
        " floor that from the reading floor.")
    print()
    print("| series | count | veyrant ms | floor ms | reading floor ms | veyrant x floor |"
          " veyrant x reading floor |")
    print("| --- | ---: | ---: | ---: | ---: | ---: | ---: |")
    summaries = []
    for name, (title, item, counts) in data["series"].items():
        block = Block(data["runs"][name])
        reading = all(f"{READING} {count}" in block.tools for count in counts)
        worst = 0.0
        worst_reading = 0.0
        for count in counts:
            to_floor = paired(block, f"veyrant {count}", f"floor {count}", rng)
            worst = max(worst, to_floor[0])
            to_reading = None
            reading_ms = "–"
            if reading:
                to_reading = paired(block, f"veyrant {count}", f"{READING} {count}", rng)
                worst_reading = max(worst_reading, to_reading[0])
                reading_ms = ms(block.median(f"{READING} {count}"))
            print(f"| {title} | {count:,} | {ms(block.median(f'veyrant {count}'))} |"
                  f" {ms(block.median(f'floor {count}'))} | {reading_ms} |"
                  f" {ratio_text(to_floor, 2)} | {ratio_text(to_reading, 2)} |")
        who_all = ("veyrant", "floor", READING) if reading else ("veyrant", "floor")
        complete = [r for r in block.rounds if all(
            f"{who} {count}" in block.by_round[r] for who in who_all for count in counts)]

        def medians(rounds, key):
            values = []
            for count in counts:
                times = [block.by_round[r] for r in rounds]
                if key == "own":
                    values.append(median(t[f"veyrant {count}"] - t[f"floor {count}"] for t in times))
                elif key == "beyond reading":
                    values.append(median(t[f"veyrant {count}"] - t[f"{READING} {count}"]
                                         for t in times))
                else:
                    values.append(median(t[f"{key} {count}"] for t in times))
            return values

        figures = {}
        keys = ("veyrant", "floor", "own") + ((READING, "beyond reading") if reading else ())
        for key in keys:
            slope, steps, _ = series_figures(counts, medians(complete, key))
            boot = []
            for _ in range(RESAMPLES):
                rounds = [complete[rng.randrange(len(complete))] for _ in complete]
                boot.append(series_figures(counts, medians(rounds, key)))
            figures[key] = {"slope": (slope, interval([b[0] for b in boot])),
                            "steps": [(step, interval([b[1][i] for b in boot]))
                                      for i, step in enumerate(steps)],
                            "excess": interval([b[2] for b in boot])}
        summaries.append((title, item, figures))
        if reading:
            targets.append((f"{title}: at most {TARGETS['floor']:.0f} times the reading floor at"
                            " every count", worst_reading <= TARGETS["floor"],
                            f"{worst_reading:.2f} times at the most"))
        targets.append((f"{title}: at most {TARGETS['floor']:.0f} times the plain floor at every"
                        " count", worst <= TARGETS["floor"], f"{worst:.2f} times at the most"))
        summaries[-1] += (f"{title}: {len(complete)} rounds; {load_text(data, name)}.",)
    print()
    for summary in summaries:
        say(summary[-1])
        print()

    def per_item(figure):
        value, (low, high) = figure
        return f"{value * 1000:.2f} ({low * 1000:.2f}–{high * 1000:.2f})"

    print("| series | veyrant, µs per item | floor, µs per item | reading floor, µs per item |"
          " veyrant's own, µs per item | beyond the reading floor, µs per item |"
          " veyrant, µs per item at each step | linear |")
    print("| --- | ---: | ---: | ---: | ---: | ---: | ---: | --- |")
    for title, item, figures, _ in summaries:
        mine = figures["veyrant"]
        # Linear unless the last step costs, per item, more than twice what the
        # step before it does, beyond doubt (the 95% interval of the excess
        # above 0): a quadratic series would cost 4.5 to 5 times more there.
        # A superlinear cost shows most at the large counts; the first step
        # carries the fixed costs' noise.
        linear = mine["excess"][0] <= 0
        steps = ", ".join(per_item(step) for step in mine["steps"])
        reading_cells = [per_item(figures[key]["slope"]) if key in figures else "–"
                         for key in (READING, "beyond reading")]
        print(f"| {title} ({item}) | {per_item(mine['slope'])} |"
              f" {per_item(figures['floor']['slope'])} | {reading_cells[0]} |"
              f" {per_item(figures['own']['slope'])} | {reading_cells[1]} |"
              f" {steps} | {'yes' if linear else 'no'} |")
        last, before = mine["steps"][-1][0], mine["steps"][-2][0]
        targets.append((f"{title}: linear", linear,
                        f"{last * 1000:.2f} µs per {item} in the last step,"
                        f" {before * 1000:.2f} in the one before"))
    print()


def print_wine(data, rng):
    runs = data["runs"].get("wine")
    if not runs:
        return
    block = Block(runs)
    title = dict(data["env"]).get("wine", "Wine")
    print("## Under Wine")
    print()
    say(f"{title}; {len(block.rounds)} rounds; {load_text(data, 'wine')}. The floor"
          f" (bench/floor_win32.cpp) loads: {libraries_text(data, 'wine')}.")
    print()
    print("| program | median ms | x floor |")
    print("| --- | ---: | ---: |")
    for tool in block.tools:
        to_floor = paired(block, tool, "floor", rng) if tool != "floor" else None
        print(f"| {tool} | {ms(block.median(tool))} | {ratio_text(to_floor, 2)} |")
    print()


def main():
    data = read(sys.argv[1])
    rng = random.Random(1)
    targets = []
    loads = [(when, value) for label in data["load"] for when, value in data["load"][label].items()]
    times = sorted(value[1] for _, value in loads)
    ones = [float(value[0].split()[0]) for _, value in loads]
    print("# veyrant --report against its floor and its peers")
    print()
    if data["machine"] and times:
        cores, kernel, system, commit = data["machine"]
        say(f"Measured from {times[0]} to {times[-1]} (UTC) at commit {commit}, on {cores}"
              f" ({system}, {kernel}); the load average over one minute was"
              f" {min(ones):.2f} to {max(ones):.2f} at the starts and ends of the blocks.")
        print()
    print_environments(data, rng, targets)
    print_details(data, rng, targets)
    print_series(data, rng, targets)
    print_wine(data, rng)
    if targets:
        print("## Targets")
        print()
        print("| target | | measured |")
        print("| --- | --- | --- |")
        for text, met, figure in targets:
            print(f"| {text} | {verdict(met)} | {figure} |")
        print()


if __name__ == "__main__":
    main()
