#!/usr/bin/env python3
"""The bitmap finder judged on the corpus of make_corpus.py.

Usage: corpus_test.py SCAN_REGIONS CORPUS_DIR

Builds the corpus first when CORPUS_DIR has none (or make_corpus.py changed). For each file it takes the
regions scan_regions finds and presses "next bitmap" from the file's start
(the view starts at byte 0; a press moves it to the next region's start and
sets that region's width; a region found at byte 0 sets the width at the
start, as "guess width" would). It judges, on the design and held-out
files alike:

- every true region is brought into view, the first byte shown lying inside
  it or before it by less than a canvas (481 rows) of its width, within at
  most 3 presses of the view that showed the region before it;
- the width set is the true one for at least 9 of 10 regions;
- where that width is more than a byte, the first byte shown starts one of
  the region's rows (a font hidden at an odd place is shown in step);
- on the files without bitmaps "next bitmap" finds nothing.

Prints one line per true region and a summary per set. It fails when the
design set misses any of these, or when anything is found in a file without
bitmaps; the held-out files' hits and misses are reported ("MISS" lines and
the summary), not failed on: they measure the score on files it was not made
for, and a miss there is a finding to work on, not a broken build.
"""
import collections
import os
import subprocess
import sys

CANVAS_ROWS = 481
MOST_PRESSES = 3


def scan(binary, path):
    """The regions scan_regions finds: (start, length, width, score)."""
    out = subprocess.run([binary, path], capture_output=True, text=True, timeout=600, check=True).stdout
    return [(int(a), int(b), int(c), float(d)) for a, b, c, d in (line.split() for line in out.splitlines())]


def views(regions):
    """The views from the file's start on, press after press: (first byte, width)."""
    width = next((r[2] for r in regions if r[0] == 0), 0)
    shown = [(0, width)]
    for start, _, width, _ in regions:
        if start > shown[-1][0]:
            shown.append((start, width))
    return shown


def judge(shown, truths):
    """For each true region: (press that shows it or None, presses since the last, width set)."""
    results, last = [], 0
    for start, length, width in truths:
        # The view the presses bring the region to: one that starts inside
        # it, within the presses allowed; else the first view that shows it,
        # preferring one that sets a width. (Where regions lie close together,
        # a view may show the next before the press that goes to it.)
        showing = [press for press, (first, _) in enumerate(shown)
                   if press >= last and start - CANVAS_ROWS * width < first < start + length]
        inside = [p for p in showing if start <= shown[p][0] and p - last <= MOST_PRESSES]
        hit = inside[0] if inside else next((p for p in showing if shown[p][1] > 0), showing[0] if showing else None)
        if hit is None:
            results.append((None, None, None))
        else:
            results.append((hit, hit - last, shown[hit][1]))
            last = hit
    return results


def main():
    binary, corpus = sys.argv[1], os.path.abspath(sys.argv[2])
    truth_path = os.path.join(corpus, "truth.tsv")
    maker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_corpus.py")
    if not os.path.exists(truth_path) or os.path.getmtime(maker) > os.path.getmtime(truth_path):
        if subprocess.run([sys.executable, maker, corpus], timeout=900).returncode != 0:
            print("corpus_test: the corpus could not be built (see above)")
            return 1
    files = collections.OrderedDict()
    for line in open(truth_path):
        held, name, start, length, width = line.rstrip("\n").split("\t")
        files.setdefault((held, name), [])
        if int(start) >= 0:
            files[(held, name)].append((int(start), int(length), int(width)))
    failures = []
    tally = collections.defaultdict(lambda: collections.Counter())
    print("%-9s %-32s %9s %8s %5s | %5s %6s %5s  %s" % ("set", "file", "start", "length", "width",
                                                         "press", "steps", "set w", "verdict"))
    for (held, name), truths in files.items():
        regions = scan(binary, os.path.join(corpus, "files", name))
        shown = views(regions)
        if not truths:
            verdict = "ok" if len(shown) == 1 else "FOUND %d" % (len(shown) - 1)
            print("%-9s %-32s %9s %8s %5s | %5s %6s %5s  %s" % (held, name, "-", "-", "-", "-", "-", "-", verdict))
            tally[held]["empty files"] += 1
            tally[held]["empty files right"] += verdict == "ok"
            if verdict != "ok":
                failures.append(("design", name + ": found bitmaps in a file without any"))
            continue
        for (start, length, width), (hit, steps, set_width) in zip(truths, judge(shown, truths)):
            shown_ok = hit is not None and steps <= MOST_PRESSES
            width_ok = set_width == width
            # Wider than a byte, the view starts where a row does.
            stepped = shown_ok and width_ok and width > 1
            in_step = stepped and (shown[hit][0] - start) % width == 0
            verdict = ("hit" if shown_ok else "MISS") + ("" if width_ok or not shown_ok else " width") + \
                (" STEP" if stepped and not in_step else "")
            print("%-9s %-32s %9d %8d %5d | %5s %6s %5s  %s" % (held, name, start, length, width,
                                                               hit, steps, set_width, verdict))
            tally[held]["regions"] += 1
            tally[held]["shown"] += shown_ok
            tally[held]["width right"] += shown_ok and width_ok
            tally[held]["wide"] += stepped
            tally[held]["in step"] += in_step
            if stepped and not in_step:
                failures.append((held, "%s: region at %d shown out of step with its rows" % (name, start)))
            if not shown_ok:
                failures.append((held, "%s: region at %d not shown within %d presses" % (name, start, MOST_PRESSES)))
    for held, counts in sorted(tally.items()):
        print("%s: %d of %d regions shown, width right in %d (wider than a byte: %d of %d in step with their rows); "
              "%d of %d files without bitmaps left alone"
              % (held, counts["shown"], counts["regions"], counts["width right"], counts["in step"], counts["wide"],
                 counts["empty files right"], counts["empty files"]))
        if counts["width right"] * 10 < counts["regions"] * 9:
            failures.append((held, "%s: the width is right in fewer than 9 of 10 regions" % held))
    for held, failure in failures:
        print(("FAIL " if held == "design" else "held-out miss: ") + failure)
    return 1 if any(held == "design" for held, _ in failures) else 0


if __name__ == "__main__":
    sys.exit(main())
