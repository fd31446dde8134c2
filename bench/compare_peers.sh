#!/usr/bin/env bash
# Whole-process speed of our image operations side by side with vips, G'MIC
# and ImageMagick doing the same work, fairly; the README's speed table.
#
#   bench/compare_peers.sh [--readme | --check] [--build DIR] [--side N] [--threads N] [pair...]
#
#   (no option)  prints the table: every pair at 1 and at `threads` (default
#                4) threads, in PASSES (3) separate runs of the whole table,
#                each of ROUNDS (3) interleaved rounds
#   --readme     the same, and writes it into README.md between the speed
#                table's markers, with the texture library's and the gallery
#                preview's figures
#   --check      only the match check of every peer
#
# - Every tool reads and writes binary PPM (8-bit RGB), a format each of them
#   reads and writes natively (qtx_op reads and writes it as a benchmark
#   format), so that no row times one tool's slow codec.
# - Ours holds the whole picture, as the program holds an open one. The
#   point operations (the copy, levels, curves, colour balance: each pixel's
#   result its own alone) run a second time band by band ("bands", QTX_BANDS=1),
#   as vips runs them: each band of rows unpacked into a small picture, the
#   tool's own routine applied to it, packed into the output. That row times
#   the loop alone, a way the program never runs: it is shown, never ranked.
# - Every pair runs at 1 thread and at `threads`, each tool held to that count
#   (QTX_THREADS, VIPS_CONCURRENCY, OMP_NUM_THREADS, MAGICK_THREAD_LIMIT). A
#   tool may use fewer: the "cpu" column is what it really used, user +
#   system time over wall time (from /usr/bin/time).
# - Runs go in interleaved rounds (A B C, then B C A, then C A B, ...) so that
#   a drift of the machine's load hits every tool alike. In each pass a
#   tool's time is its median and ours over a tool the median of the rounds'
#   ratios; the table gives the median of the passes and their range.
# - Before every run of every tool the driver touches and frees memory: half
#   as much again as the tool's peak in the match check (SETTLE=0: none). On
#   a virtual machine that hands free memory back to its host (free page
#   reporting), memory the host has taken back costs the host's fault and
#   zeroing again on its next first touch: 64 MiB in huge pages took 0.1 to
#   0.4 s instead of 4 ms, whichever tool touched it, and whether it had to
#   depended on how long ago memory was last freed. Settled, every tool finds
#   memory as on a machine without that: it still maps, faults and zeroes
#   all it uses within its time.
# - Every pair is first checked on a smooth, a noise and a structured input
#   (a checkerboard of 256-pixel squares, black and white): normalised RMS
#   and peak difference against our output, a border of MARGIN (64) pixels
#   left out (there the tools' edge rules differ: mirrored, repeated,
#   wrapped). A peer that differs by more than MAX_RMS (0.01) on the smooth
#   or the structured input or by more than MAX_PEAK (0.125, 32 levels) at
#   any pixel of any input does other work; so does one known to (our median
#   is a vector median, the peers' is per channel; vips's affine transform
#   does not wrap around; G'MIC's Lanczos does not widen its kernel when
#   shrinking). Such a peer is labelled, never timed nor ranked.
# - "ours / peer" is ours over the fastest matching peer of the pass (median
#   of the rounds' ratios): below 1 we are faster. A first line gives the
#   machine's limit: one pass reading and writing a side x side picture of
#   32-bit pixels.
#
# With pair names (io, gaussian-s2, gaussian-s10, gaussian-s50, levels, ...)
# only those pairs run. Needs qtx_op in <build>/bin (configure with
# -DQTX_BUILD_BENCH=ON) and the peers (scripts/setup.sh --bench); --readme
# also runs qtx_library_bench and qtx_gallery_preview_bench when built.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
mode=table build="$here/../build" side=4096 threads=4
pairs=()
while [ $# -gt 0 ]; do
  case $1 in
    --readme) mode=readme ;;
    --check) mode=check ;;
    --table) mode=table ;;
    --build) build=$2; shift ;;
    --side) side=$2; shift ;;
    --threads) threads=$2; shift ;;
    -*) echo "compare_peers: unknown option $1" >&2; exit 2 ;;
    *) pairs+=("$1") ;;
  esac
  shift
done
op="$build/bin/qtx_op"
# Pictures in memory (tmpfs) where the machine has it, so that no row times
# the disk's write-back of an earlier run's output.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT

for tool in vips gmic /usr/bin/convert /usr/bin/compare /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "compare_peers: $tool is missing (scripts/setup.sh --bench)" >&2; exit 1; }
done
[ -x "$op" ] || { echo "compare_peers: $op is missing (build with -DQTX_BUILD_BENCH=ON)" >&2; exit 1; }

# A smooth input (noise blurred, as photographs are), a noise input, on which
# a different operation cannot hide, and a structured one (below), on which
# a different reach of a kernel cannot hide.
/usr/bin/convert -seed 1 -size "${side}x${side}" xc: +noise Random -blur 0x2 -depth 8 "PPM:$work/smooth.ppm"
/usr/bin/convert -seed 2 -size "${side}x${side}" xc: +noise Random -depth 8 "PPM:$work/noise.ppm"
# Levels, curves and colour balance are a lookup table per channel: the peers
# apply the tables our tool builds, so the outputs match and only the pixel
# work is compared.
"$op" lut levels "$work/levels_lut.ppm" 25 230 1.3
"$op" lut curves "$work/curves_lut.ppm"
"$op" lut color-balance "$work/balance_lut.ppm" 30 -10 20

# Not exec: the shell stays to run the trap that removes the pictures, and
# ends with python's status.
status=0
python3 - "$op" "$work" "$side" "$threads" "$mode" "$here/../README.md" "$build" "${pairs[@]}" <<'PY' || status=$?
import datetime, json, mmap, os, re, shlex, statistics, subprocess, sys, textwrap, time

op, work, side, threads, mode, readme, build = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), \
    sys.argv[5], sys.argv[6], sys.argv[7]
only = set(sys.argv[8:])
passes, rounds = int(os.environ.get("PASSES", 3)), int(os.environ.get("ROUNDS", 3))
MAX_RMS, MAX_PEAK = float(os.environ.get("MAX_RMS", 0.01)), float(os.environ.get("MAX_PEAK", 0.125))
MARGIN = int(os.environ.get("MARGIN", 64))
SETTLE = os.environ.get("SETTLE", "1") != "0"
magick = "/usr/bin/convert"
lut = lambda name: f"{work}/{name}_lut.ppm"
INPUTS = ("smooth", "noise", "checker")
# Where the peers' kernel reaches 3.5 sigma and ours stops at 99 taps a side.
WIDER = "kernel to 3.5 sigma where ours stops at 99 taps a side, about 2 sigma"


def checkerboard(path, square=256):
    """Black and white squares of `square` pixels, as a binary PPM."""
    a = b"".join((b"\0\0\0" if (x // square) % 2 == 0 else b"\xff\xff\xff") for x in range(side))
    b = a.translate(bytes(255 - v for v in range(256)))
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (side, side))
        for y in range(side):
            f.write(a if (y // square) % 2 == 0 else b)


checkerboard(f"{work}/checker.ppm")

# name, what, our operation, peers: (key, tool, command with IN and OUT, label when known to do other work)
PAIRS = [
    ("io", "PPM read + write (no operation)", "io", [
        ("vips", "vips", "vips copy IN OUT", ""),
        ("gmic", "G'MIC", "gmic -input IN -output OUT", ""),
        ("magick", "ImageMagick", f"{magick} IN OUT", "")]),
    ("gaussian-s2", "Gaussian blur, sigma 2", "gaussian 2", [
        ("vips", "vips", "vips gaussblur IN OUT 2 --min-ampl 0.002", ""),
        ("gmic", "G'MIC", "gmic -input IN -blur 2,1,1 -output OUT", ""),
        ("magick", "ImageMagick", f"{magick} IN -blur 7x2 OUT", "")]),
    ("gaussian-s10", "Gaussian blur, sigma 10", "gaussian 10", [
        ("vips", "vips", "vips gaussblur IN OUT 10 --min-ampl 0.002", ""),
        ("gmic", "G'MIC", "gmic -input IN -blur 10,1,1 -output OUT", ""),
        ("magick", "ImageMagick", f"{magick} IN -blur 35x10 OUT", "")]),
    # Our kernel stops at 99 taps a side, about 2 sigma here, where the
    # peers' own reach about 3.5 sigma: on the checkerboard that differs by
    # RMS 0.02 to 0.03. Ranked only against peers cut as ours: vips's mask
    # ends where its weight falls below --min-ampl (exp(-99^2 / 5000) = 0.1408
    # keeps 99 taps, exp(-100^2 / 5000) = 0.1353 drops the 100th), ImageMagick's
    # at the radius given. G'MIC's blur is a recursive filter with no end.
    ("gaussian-s50", "Gaussian blur, sigma 50 (ours 99 taps a side: ranked against peers cut the same)",
     "gaussian 50", [
        ("vips", "vips", "vips gaussblur IN OUT 50 --min-ampl 0.002", WIDER),
        ("gmic", "G'MIC", "gmic -input IN -blur 50,1,1 -output OUT", "a recursive filter, with no end to its kernel"),
        ("magick", "ImageMagick", f"{magick} IN -blur 175x50 OUT", WIDER),
        ("vips-99", "vips cut at 99 taps", "vips gaussblur IN OUT 50 --min-ampl 0.138", ""),
        ("magick-99", "ImageMagick cut at 99 taps", f"{magick} IN -blur 99x50 OUT", "")]),
    ("gallery-gaussian-r10", "gallery Gaussian, radius 10", "gallery-gaussian 10", [
        ("vips", "vips", "vips gaussblur IN OUT 3.3333 --min-ampl 0.011", ""),
        ("gmic", "G'MIC", "gmic -input IN -blur 3.3333,1,1 -output OUT", ""),
        ("magick", "ImageMagick", f"{magick} IN -blur 10x3.3333 OUT", "")]),
    ("unsharp", "unsharp mask (1, 2, 0)", "unsharp 1 2 0", [
        ("gmic", "G'MIC", "gmic -input IN -unsharp 2,1,0 -cut 0,255 -output OUT", ""),
        ("magick", "ImageMagick", f"{magick} IN -unsharp 7x2+1+0 OUT", "")]),
    ("rotate-30", "rotation 30 degrees, wrapped", "rotate 30", [
        ("vips", "vips", f"vips affine IN OUT '0.8660254 0.5 -0.5 0.8660254' --oarea '0 0 {side} {side}' "
                         "--interpolate bilinear", "no wrap: black corners"),
        ("gmic", "G'MIC", "gmic -input IN -rotate -30,1,2,0,0 -output OUT", ""),
        ("magick", "ImageMagick", f"{magick} IN -virtual-pixel tile -interpolate bilinear -filter point "
                                  "-distort SRT '0.5,0.5 1 -30 0.5,0.5' OUT", "")]),
    ("lanczos-half", "Lanczos resize to half", "lanczos 0.5", [
        ("vips", "vips", "vips resize IN OUT 0.5 --kernel lanczos3", ""),
        ("gmic", "G'MIC", "gmic -input IN -resize 50%,50%,1,3,6 -output OUT", "kernel not widened when shrinking"),
        ("magick", "ImageMagick", f"{magick} IN -filter Lanczos -resize 50% OUT", "")]),
    ("median-3x3", "3 x 3 median", "median", [
        ("vips", "vips", "vips rank IN OUT 3 3 4", "per-channel median, ours a vector median"),
        ("gmic", "G'MIC", "gmic -input IN -median 3 -output OUT", "per-channel median, ours a vector median"),
        ("magick", "ImageMagick", f"{magick} IN -statistic median 3x3 OUT", "per-channel median, ours a vector median")]),
    ("levels", "levels (25..230, gamma 1.3)", "levels 25 230 1.3", [
        ("vips", "vips", f"vips maplut IN OUT {lut('levels')}", ""),
        ("magick", "ImageMagick", f"{magick} IN -level 9.803922%,90.196078%,1.3 OUT", "")]),
    ("curves", "curves (S-curve)", "curves", [
        ("vips", "vips", f"vips maplut IN OUT {lut('curves')}", ""),
        ("magick", "ImageMagick", f"{magick} IN {lut('curves')} -interpolate integer -clut OUT", "")]),
    ("color-balance", "colour balance (midtones)", "color-balance 30 -10 20", [
        ("vips", "vips", f"vips maplut IN OUT {lut('balance')}", ""),
        ("magick", "ImageMagick", f"{magick} IN {lut('balance')} -interpolate integer -clut OUT", "")]),
    # The colour dialog's default: each pixel's lightness kept, which no
    # lookup table per channel gives; no peer does this work.
    ("color-balance-luminosity", "colour balance (midtones), preserving luminosity", "color-balance 30 -10 20 1", []),
]
unknown = only - {p[0] for p in PAIRS}
if unknown:
    sys.exit(f"compare_peers: no pair named {', '.join(sorted(unknown))}")
PAIRS = [p for p in PAIRS if not only or p[0] in only]

# Each pixel's result depends on that pixel alone: these also run band by band.
POINT = {"io", "levels", "curves", "color-balance", "color-balance-luminosity"}
NAMES = {"ours": "ours", "bands": "ours band by band"}


def env_for(t):
    return dict(os.environ, QTX_THREADS=str(t), VIPS_CONCURRENCY=str(t), OMP_NUM_THREADS=str(t),
                MAGICK_THREAD_LIMIT=str(t))


def command(tool, cmd, ours, src, out):
    if tool in ("ours", "bands"):
        name, *params = ours.split()
        return [op, name, src, out] + params
    return [a.replace("IN", src).replace("OUT", out) if a in ("IN", "OUT") else a for a in shlex.split(cmd)]


def settle(need):
    """Touches and frees `need` bytes, so that the next process finds memory the host backs (see the top)."""
    if need <= 0:
        return
    m = mmap.mmap(-1, need)
    try:
        m.madvise(mmap.MADV_HUGEPAGE)
    except (AttributeError, OSError):
        pass
    try:
        m.madvise(23)  # MADV_POPULATE_WRITE: every page at once
    except OSError:
        m[::4096] = b"\1" * len(range(0, need, 4096))
    m.close()


# Peak memory (bytes) of each tool in each pair, from the match check.
peak = {}


def run(argv, t, tool="", name=""):
    """Wall seconds, CPU (user + system) seconds, peak memory (bytes), system seconds and, for ours, the seconds
    of its read step (QTX_TIMES) of one whole process."""
    stats = f"{work}/time.txt"
    env = env_for(t)
    if tool == "bands":
        env["QTX_BANDS"] = "1"
    if tool == "ours":
        env["QTX_TIMES"] = "1"
    # Memory settled for the tool's peak and half as much again, at least two pictures' worth.
    settle(max(peak.get((name, "ours" if tool == "bands" else tool), 0) * 3 // 2, side * side * 8) * SETTLE)
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", stats] + argv, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        return None
    user, system, rss = open(stats).read().split()[-3:]
    read = re.search(r"^read ([0-9.]+) ", done.stderr, re.M)
    return wall, float(user) + float(system), int(rss) << 10, float(system), float(read.group(1)) if read else None


def inner(picture):
    """The picture without a MARGIN-pixel border, where the tools' edge rules differ."""
    cut = picture[:-4] + "_inner.ppm"
    if not os.path.exists(cut):
        subprocess.run([magick, picture, "-shave", f"{MARGIN}x{MARGIN}", "+repage", cut], check=True)
    return cut


def difference(a, b, metric):
    """Normalised difference (0..1) of two pictures by ImageMagick's compare, None when it cannot tell."""
    r = subprocess.run(["/usr/bin/compare", "-metric", metric, inner(a), inner(b), "null:"], capture_output=True,
                       text=True)
    m = re.search(r"\(([0-9.eE+-]+)\)", r.stderr)
    return float(m.group(1)) if m else None


def check(name, key, cmd, ours):
    """{input: (rms, peak)}, None when the peer failed; notes the peak memory of ours and of the peer."""
    result = {}
    for picture in INPUTS:
        src = f"{work}/{picture}.ppm"
        mine, theirs = f"{work}/ours_{picture}.ppm", f"{work}/{key}_{picture}.ppm"
        for tool, argv, out in (("ours", command("ours", "", ours, src, mine), mine),
                                (key, command(key, cmd, ours, src, theirs), theirs)):
            if tool == "ours" and os.path.exists(mine):
                continue
            got = run(argv, threads, tool, name)
            if got is None:
                return None
            peak[(name, tool)] = max(peak.get((name, tool), 0), got[2])
        result[picture] = (difference(mine, theirs, "RMSE"), difference(mine, theirs, "PAE"))
        for f in (theirs, theirs[:-4] + "_inner.ppm"):
            os.remove(f)
    return result


def fmt(v, spec=".3f"):
    return "-" if v is None else format(v, spec)


def spread(values, spec):
    """The median and, when they differ, the range of values: 0.52 (0.48-0.55)."""
    values = sorted(values)
    med = format(statistics.median(values), spec)
    lo, hi = format(values[0], spec), format(values[-1], spec)
    return med if lo == hi else f"{med} ({lo}-{hi})"


counts = sorted({1, threads})
load = os.getloadavg()[0]
started = datetime.datetime.now(datetime.timezone.utc)
model = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
print(f"Side {side} x {side}; {passes} passes of {rounds} interleaved rounds at {', '.join(map(str, counts))} "
      f"threads; machine: {os.cpu_count()} cores ({model}), load average {load:.1f} at the start; "
      f"memory {'settled before every run' if SETTLE else 'not settled'}.\n", flush=True)

# The match check: which peers do the same work.
checked = {}  # name -> list of (key, tool, cmd, note, numbers, matches)
for name, what, ours, peers in PAIRS:
    for f in os.listdir(work):
        if f.startswith("ours_"):
            os.remove(os.path.join(work, f))
    rows = []
    for key, tool, cmd, label in peers:
        c = check(name, key, cmd, ours)
        if c is None:
            rows.append((key, tool, cmd, "failed", "", False))
            continue
        values = [v for pair in c.values() for v in pair]
        numbers = " \\| ".join(f"{fmt(c[i][0], '.4f')} / {fmt(c[i][1], '.3f')}" for i in INPUTS)
        bad = None in values or c["smooth"][0] > MAX_RMS or c["checker"][0] > MAX_RMS or \
            max(c[i][1] for i in INPUTS) > MAX_PEAK
        note = label or ("differs" if bad else "")
        if label and not bad:
            note += " (the check passed)"
        rows.append((key, tool, cmd, note, numbers, not bad and not label))
    checked[name] = rows
    print(f"checked {name}: " + ", ".join(f"{tool} {'matches' if ok else note}" for _, tool, _, note, _, ok in rows),
          flush=True)
print()

print("| operation | peer | smooth: rms / peak \\| noise: rms / peak \\| checkerboard: rms / peak | verdict |")
print("|---|---|---|---|")
for name, what, ours, peers in PAIRS:
    for key, tool, cmd, note, numbers, ok in checked[name]:
        print(f"| {what} | {tool} | {numbers} | {'matches' if ok else note} |")
print(flush=True)
if mode == "check":
    sys.exit(0)

limit = {t: float(subprocess.run([op, "bandwidth", str(side)], env=env_for(t), capture_output=True, text=True)
                  .stdout) for t in counts}
memory_pass = ", ".join(f"{limit[t]:.4f} s at {t} thread{'s' if t > 1 else ''}" for t in counts)
print(f"One memory pass (read and write a 32-bit picture, in process): {memory_pass}\n", flush=True)

# timings[(name, t)][pass] = {key: (walls, cpus)}
timings = {}
for p in range(passes):
    for name, what, ours, peers in PAIRS:
        tools = [("ours", "")] + [(key, cmd) for key, tool, cmd, note, numbers, ok in checked[name] if ok]
        if name in POINT:
            tools.insert(1, ("bands", ""))
        src = f"{work}/smooth.ppm"
        for t in counts:
            wall = {key: [] for key, _ in tools}
            cpu = {key: [] for key, _ in tools}
            for r in range(rounds):
                k = (r + p) % len(tools)
                for key, cmd in tools[k:] + tools[:k]:
                    out = f"{work}/t_{key}.ppm"
                    # Every run writes a new file: none pays for emptying the last one.
                    if os.path.exists(out):
                        os.remove(out)
                    got = run(command(key, cmd, ours, src, out), t, key, name)
                    if got:
                        wall[key].append(got[0])
                        cpu[key].append((got[1] / got[0], got[3], got[4]))
            timings.setdefault((name, t), []).append((wall, cpu))
        print(f"pass {p + 1}: {name} " + ", ".join(
            f"{t} thr. " + " ".join(f"{NAMES.get(k, k)} {fmt(statistics.median(w) if w else None)}"
                                    for k, w in timings[(name, t)][-1][0].items()) for t in counts), flush=True)

peer_name = {key: tool for name in checked for key, tool, *_ in checked[name]}
peer_name.update(NAMES)


def ratios(wall, key):
    """Ours over `key` in one pass: the median of the rounds' ratios; None when a run failed."""
    if not wall[key] or len(wall[key]) != len(wall["ours"]):
        return None
    return statistics.median(a / b for a, b in zip(wall["ours"], wall[key]))


# Per operation and thread count: per pass ours' median, the fastest matching peer (key, median) and the ratio.
summary = {}
print()
print("| operation | threads | tool | median s (range of passes) | cpu | system s | ours / tool (range of passes) | "
      "note |")
print("|---|---|---|---|---|---|---|---|")
for name, what, ours, peers in PAIRS:
    for t in counts:
        per_pass = timings[(name, t)]
        keys = list(per_pass[0][0].keys())
        for key in keys:
            meds = [statistics.median(w[key]) for w, c in per_pass if w[key]]
            use = [u[0] for w, c in per_pass for u in c[key]]
            system = [u[1] for w, c in per_pass for u in c[key]]
            reads = [u[2] for w, c in per_pass for u in c[key] if u[2] is not None]
            rs = [x for x in (ratios(w, key) for w, c in per_pass) if x is not None]
            note = "the loop alone, not how the program runs; never ranked" if key == "bands" else ""
            if reads:
                # Ours' read step holds the fresh memory of the picture: see the settling above.
                note = f"read step median {statistics.median(reads):.3f} s, longest {max(reads):.3f} s"
            print(f"| {what} | {t} | {peer_name[key]} | {spread(meds, '.3f') if meds else 'failed'} | "
                  f"{fmt(statistics.median(use) if use else None, '.1f')} | "
                  f"{fmt(statistics.median(system) if system else None, '.3f')} | "
                  f"{spread(rs, '.2f') if rs and key != 'ours' else '-'} | {note} |")
        rows = []
        for w, c in per_pass:
            mine = statistics.median(w["ours"]) if w["ours"] else None
            best = None
            for key in keys:
                if key in ("ours", "bands") or not w[key] or ratios(w, key) is None:
                    continue
                med = statistics.median(w[key])
                if best is None or med < best[1]:
                    best = (key, med, ratios(w, key))
            rows.append((mine, best))
        summary[(name, t)] = rows
print()


def cell(name, t):
    """'ours s / peer s' and 'ratio (range)' of one operation at one thread count."""
    rows = summary[(name, t)]
    mine = spread([m for m, b in rows if m is not None], ".3f")
    peers = [b for m, b in rows]
    if not any(peers):
        has_peers = any(p[3] for p in PAIRS if p[0] == name)
        return f"{mine} / {'none matches' if has_peers else 'no peer does it'}", "-"
    if None in peers:
        return f"{mine} / a peer failed in a pass", "-"
    names = [peer_name[b[0]] for b in peers]
    if len(set(names)) == 1:
        theirs = f"{names[0]} {spread([b[1] for b in peers], '.3f')}"
    else:
        # The fastest matching peer is not the same in every pass: each pass's.
        theirs = ", ".join(f"{n} {b[1]:.3f}" for n, b in zip(names, peers))
    return f"{mine} / {theirs}", spread([b[2] for b in peers], ".2f")


head = "| operation | " + " | ".join(
    f"{t} thread{'s' if t > 1 else ''}: ours / fastest matching peer, s | ours / peer" for t in counts) + " |"
table = [head, "|---|" + "---|---|" * len(counts)]
for name, what, ours, peers in PAIRS:
    table.append(f"| {what} | " + " | ".join(" | ".join(cell(name, t)) for t in counts) + " |")
print("\n".join(table))
print()

BAND_NAMES = {"io": "the copy", "levels": "levels", "curves": "curves", "color-balance": "colour balance",
              "color-balance-luminosity": "preserving luminosity"}
bands = []
for name, what, ours, peers in PAIRS:
    if name in POINT:
        bands.append(f"{BAND_NAMES[name]} " + " and ".join(
            spread([statistics.median(w["bands"]) for w, c in timings[(name, t)] if w["bands"]], ".3f")
            for t in counts))
labelled = []
for name, what, ours, peers in PAIRS:
    for key, tool, cmd, note, numbers, ok in checked[name]:
        if not ok:
            plain = numbers.replace(" \\| ", ", ")
            labelled.append(f"{tool} in \"{what.split(' (')[0]}\" ({note}; {plain})")

if mode != "readme":
    sys.exit(0)


def others():
    """The texture library's and the gallery preview's figures, when their benchmarks are built."""
    lines = []
    library = os.path.join(build, "bin", "qtx_library_bench")
    if os.access(library, os.X_OK):
        out = subprocess.run([library], capture_output=True, text=True).stdout
        m = re.search(r"(\d+) codes at (\d+) x \d+: median ([0-9.]+) ms, slowest ([0-9.]+) ms", out)
        over = re.search(r"(\d+) codes over 200 ms, (\d+) over 1000 ms", out)
        if m:
            lines.append(f"texture generation (`build/bin/qtx_library_bench`, the {m.group(1)} codes of the shipped "
                         f"library at {m.group(2)} x {m.group(2)}, each code's wall time): median {m.group(3)} ms, "
                         f"slowest {float(m.group(4)) / 1000:.2f} s" +
                         (f", {over.group(1)} over 200 ms, {over.group(2)} over 1 s" if over else ""))
    preview = os.path.join(build, "bin", "qtx_gallery_preview_bench")
    if os.access(preview, os.X_OK):
        out = subprocess.run([preview, "--benchmark_format=json", "--benchmark_repetitions=5",
                              "--benchmark_report_aggregates_only=true"], capture_output=True, text=True,
                             env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).stdout
        try:
            med = next(b for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median")
            lines.append(f"the filter gallery's slider-to-document preview (`qtx_gallery_preview_bench`, 1024 x 1024, "
                         f"median of 5): {med['real_time']:.0f} ms wall time, {med['cpu_time']:.0f} ms CPU time of "
                         f"the program's main thread")
        except (ValueError, KeyError, StopIteration):
            pass
    return lines


text = [
    f"Table of {started:%Y-%m-%d, %H:%M} UTC, {side} x {side}, {passes} separate passes of {rounds} interleaved "
    f"rounds each, at {' and '.join(map(str, counts))} threads, on {os.cpu_count()} cores ({model}; load average "
    f"{load:.1f} at the start), pictures on tmpfs, memory {'settled before every run' if SETTLE else 'not settled'}. One "
    f"memory pass took {memory_pass}. Seconds are whole-process wall times: each pass's median, the median of the "
    f"passes and, in brackets, their range; \"ours / peer\" is the median of the passes' ratios (each the median of "
    f"its rounds') with their range, against the fastest peer that passed the match check in that pass.",
    "",
    *table,
    "",
    "The point operations band by band (the loop alone, not how the program runs; shown, never ranked), at "
    f"{' and '.join(map(str, counts))} threads, s: " + "; ".join(bands) + ".",
    "",
    "Peers that do other work, labelled and neither timed nor ranked (their RMS / peak difference from ours on the "
    "smooth, noise and checkerboard inputs): " + "; ".join(labelled) + ".",
]
figures = others()
if figures:
    text += ["", "Other figures of the same moment: " + "; ".join(figures) + "."]
# Paragraphs wrapped as the rest of the README; the table's lines stay whole.
text = [line if line.startswith("|") else textwrap.fill(line, 118, break_long_words=False, break_on_hyphens=False)
        for line in text]
BEGIN, END = "<!-- speed table: written by bench/compare_peers.sh --readme -->", "<!-- end of the speed table -->"
body = open(readme).read()
if BEGIN not in body or END not in body:
    sys.exit(f"compare_peers: {readme} has no speed table markers")
start, stop = body.index(BEGIN) + len(BEGIN), body.index(END)
open(readme, "w").write(body[:start] + "\n" + "\n".join(text) + "\n" + body[stop:])
print(f"written into {readme}")
PY
exit "$status"
