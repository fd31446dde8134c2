#!/usr/bin/env bash
# Whole-process speed of our image operations side by side with vips, G'MIC
# and ImageMagick doing the same work, fairly:
#
#   bench/compare_peers.sh [build-dir] [side] [threads] [pair...]
#
# - Every tool reads and writes binary PPM (8-bit RGB), a format each of them
#   reads and writes natively (qtx_op reads and writes it as a benchmark
#   format), so that no row times one tool's slow codec.
# - The point operations (the copy, levels, curves, colour balance: each
#   pixel's result its own alone) run in qtx_op band by band, as vips runs
#   them: each band of rows unpacked into a small picture, the tool's own
#   routine applied to it, packed into the output. The other operations hold
#   the whole picture, as the program does (QTX_HOLD=1 holds it for the
#   point operations too).
# - Every pair runs at 1 thread and at `threads` (default: every core), each
#   tool held to that count (QTX_THREADS, VIPS_CONCURRENCY, OMP_NUM_THREADS,
#   MAGICK_THREAD_LIMIT). A tool may use fewer: the "cpu" column is what it
#   really used, user + system time over wall time (from /usr/bin/time).
# - Runs go in interleaved rounds (A B C, then B C A, then C A B, ...) so that
#   a drift of the machine's load hits every tool alike. The table gives each
#   tool's median seconds and the median of the per-round ratios ours / tool.
# - Every pair is first checked on a smooth and on a noise input: normalised
#   RMS and peak difference against our output, a border of MARGIN (64)
#   pixels left out (there the tools' edge rules differ: mirrored, repeated,
#   wrapped). A peer that differs by more
#   than MAX_RMS (0.01) on the smooth input or MAX_PEAK (0.125, 32 levels) at
#   any pixel of either input does other work; so does one known to (our
#   median is a vector median, the peers' is per channel; vips's affine
#   transform does not wrap around; G'MIC's Lanczos does not widen its kernel
#   when shrinking). Such a row is labelled and never ranked.
# - "ours/best" is ours over the fastest matching peer (median of the rounds'
#   ratios): below 1 we are faster. A first row gives the machine's limit: one
#   pass reading and writing a side x side picture of 32-bit pixels.
#
# With pair names (io, gaussian-s2, gaussian-s10, gaussian-s50, levels, ...)
# only those pairs run.
# RUNS (default 5) sets the number of rounds. Needs qtx_op in <build-dir>/bin
# (configure with -DQTX_BUILD_BENCH=ON) and the peers (scripts/setup.sh --bench).
set -euo pipefail

build=${1:-"$(dirname "$0")/../build"}
side=${2:-4096}
threads=${3:-$(nproc)}
op="$build/bin/qtx_op"
shift $(($# < 3 ? $# : 3))
# Pictures in memory (tmpfs) where the machine has it, so that no row times
# the disk's write-back of an earlier run's output.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT

for tool in vips gmic /usr/bin/convert /usr/bin/compare /usr/bin/time python3; do
  command -v "$tool" >/dev/null || { echo "compare_peers: $tool is missing (scripts/setup.sh --bench)" >&2; exit 1; }
done
[ -x "$op" ] || { echo "compare_peers: $op is missing (build with -DQTX_BUILD_BENCH=ON)" >&2; exit 1; }

# A smooth input (noise blurred, as photographs are) and a noise input, on
# which a different operation cannot hide.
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
python3 - "$op" "$work" "$side" "$threads" "${RUNS:-5}" "$@" <<'PY' || status=$?
import os, re, shlex, statistics, subprocess, sys, time

op, work, side, threads, runs = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
only = set(sys.argv[6:])
MAX_RMS, MAX_PEAK = float(os.environ.get("MAX_RMS", 0.01)), float(os.environ.get("MAX_PEAK", 0.125))
MARGIN = int(os.environ.get("MARGIN", 64))
magick = "/usr/bin/convert"
lut = lambda name: f"{work}/{name}_lut.ppm"

# name, what, our operation, peers: (tool, command with IN and OUT, label when it does other work)
PAIRS = [
    ("io", "PPM read + write (no operation)", "io", [
        ("vips", "vips copy IN OUT", ""),
        ("gmic", "gmic -input IN -output OUT", ""),
        ("magick", f"{magick} IN OUT", "")]),
    ("gaussian-s2", "Gaussian blur, sigma 2", "gaussian 2", [
        ("vips", "vips gaussblur IN OUT 2 --min-ampl 0.002", ""),
        ("gmic", "gmic -input IN -blur 2,1,1 -output OUT", ""),
        ("magick", f"{magick} IN -blur 7x2 OUT", "")]),
    ("gaussian-s10", "Gaussian blur, sigma 10", "gaussian 10", [
        ("vips", "vips gaussblur IN OUT 10 --min-ampl 0.002", ""),
        ("gmic", "gmic -input IN -blur 10,1,1 -output OUT", ""),
        ("magick", f"{magick} IN -blur 35x10 OUT", "")]),
    # Our kernel stops at 99 taps each side (about 2 sigma here), the
    # peers' reach about 3.5 sigma: less work for us, but the outputs still
    # agree within the checks (a blur this wide leaves little to differ).
    ("gaussian-s50", "Gaussian blur, sigma 50 (ours: kernel cut at 99 taps a side)", "gaussian 50", [
        ("vips", "vips gaussblur IN OUT 50 --min-ampl 0.002", ""),
        ("gmic", "gmic -input IN -blur 50,1,1 -output OUT", ""),
        ("magick", f"{magick} IN -blur 175x50 OUT", "")]),
    ("gallery-gaussian-r10", "gallery Gaussian, radius 10", "gallery-gaussian 10", [
        ("vips", "vips gaussblur IN OUT 3.3333 --min-ampl 0.011", ""),
        ("gmic", "gmic -input IN -blur 3.3333,1,1 -output OUT", ""),
        ("magick", f"{magick} IN -blur 10x3.3333 OUT", "")]),
    ("unsharp", "unsharp mask (1, 2, 0)", "unsharp 1 2 0", [
        ("gmic", "gmic -input IN -unsharp 2,1,0 -cut 0,255 -output OUT", ""),
        ("magick", f"{magick} IN -unsharp 7x2+1+0 OUT", "")]),
    ("rotate-30", "rotation 30 degrees, wrapped", "rotate 30", [
        ("vips", f"vips affine IN OUT '0.8660254 0.5 -0.5 0.8660254' --oarea '0 0 {side} {side}' "
                 "--interpolate bilinear", "no wrap: black corners"),
        ("gmic", "gmic -input IN -rotate -30,1,2,0,0 -output OUT", ""),
        ("magick", f"{magick} IN -virtual-pixel tile -interpolate bilinear -filter point "
                   "-distort SRT '0.5,0.5 1 -30 0.5,0.5' OUT", "")]),
    ("lanczos-half", "Lanczos resize to half", "lanczos 0.5", [
        ("vips", "vips resize IN OUT 0.5 --kernel lanczos3", ""),
        ("gmic", "gmic -input IN -resize 50%,50%,1,3,6 -output OUT", "kernel not widened when shrinking"),
        ("magick", f"{magick} IN -filter Lanczos -resize 50% OUT", "")]),
    ("median-3x3", "3 x 3 median", "median", [
        ("vips", "vips rank IN OUT 3 3 4", "per-channel median (ours: vector)"),
        ("gmic", "gmic -input IN -median 3 -output OUT", "per-channel median (ours: vector)"),
        ("magick", f"{magick} IN -statistic median 3x3 OUT", "per-channel median (ours: vector)")]),
    ("levels", "levels (25..230, gamma 1.3)", "levels 25 230 1.3", [
        ("vips", f"vips maplut IN OUT {lut('levels')}", ""),
        ("magick", f"{magick} IN -level 9.803922%,90.196078%,1.3 OUT", "")]),
    ("curves", "curves (S-curve)", "curves", [
        ("vips", f"vips maplut IN OUT {lut('curves')}", ""),
        ("magick", f"{magick} IN {lut('curves')} -interpolate integer -clut OUT", "")]),
    ("color-balance", "colour balance (midtones)", "color-balance 30 -10 20", [
        ("vips", f"vips maplut IN OUT {lut('balance')}", ""),
        ("magick", f"{magick} IN {lut('balance')} -interpolate integer -clut OUT", "")]),
]


def env_for(t):
    return dict(os.environ, QTX_THREADS=str(t), VIPS_CONCURRENCY=str(t), OMP_NUM_THREADS=str(t),
                MAGICK_THREAD_LIMIT=str(t))


def command(tool, cmd, ours, src, out):
    if tool == "ours":
        name, *params = ours.split()
        return [op, name, src, out] + params
    return [a.replace("IN", src).replace("OUT", out) if a in ("IN", "OUT") else a for a in shlex.split(cmd)]


def run(argv, t):
    """Wall seconds and CPU (user + system) seconds of one whole process."""
    stats = f"{work}/time.txt"
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-f", "%U %S", "-o", stats] + argv, env=env_for(t),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - start
    if done.returncode != 0:
        return None
    user, system = open(stats).read().split()[-2:]
    return wall, float(user) + float(system)


def inner(picture):
    """The picture without a MARGIN-pixel border, where the tools' edge rules differ."""
    cut = picture[:-4] + "_inner.ppm"
    subprocess.run([magick, picture, "-shave", f"{MARGIN}x{MARGIN}", "+repage", cut], check=True)
    return cut


def difference(a, b, metric):
    """Normalised difference (0..1) of two pictures by ImageMagick's compare, None when it cannot tell."""
    r = subprocess.run(["/usr/bin/compare", "-metric", metric, inner(a), inner(b), "null:"], capture_output=True,
                       text=True)
    m = re.search(r"\(([0-9.eE+-]+)\)", r.stderr)
    return float(m.group(1)) if m else None


def check(tool, cmd, ours):
    """(rms, peak) on the smooth and on the noise input, None where the peer failed."""
    result = {}
    for picture in ("smooth", "noise"):
        src = f"{work}/{picture}.ppm"
        mine, theirs = f"{work}/ours_{picture}.ppm", f"{work}/{tool}_{picture}.ppm"
        if not os.path.exists(mine):
            run(command("ours", "", ours, src, mine), threads)
        if run(command(tool, cmd, ours, src, theirs), threads) is None:
            return None
        result[picture] = (difference(mine, theirs, "RMSE"), difference(mine, theirs, "PAE"))
    return result


def fmt(v, spec=".3f"):
    return "-" if v is None else format(v, spec)


print(f"Side {side} x {side}, {runs} interleaved rounds, 1 and {threads} threads; machine: {os.cpu_count()} cores, "
      f"load average {os.getloadavg()[0]:.1f} at the start.\n")
rows, summary = [], []
limit = {t: float(subprocess.run([op, "bandwidth", str(side)], env=env_for(t), capture_output=True, text=True)
                  .stdout) for t in sorted({1, threads})}
print("One memory pass (read and write a 32-bit picture, in process): " +
      ", ".join(f"{limit[t]:.4f} s at {t} thread{'s' if t > 1 else ''}" for t in limit) + "\n")

for name, what, ours, peers in PAIRS:
    if only and name not in only:
        continue
    for f in os.listdir(work):
        if f.startswith("ours_"):
            os.remove(os.path.join(work, f))
    tools = [("ours", "", "")]
    verdict = {"ours": ("", "")}
    for tool, cmd, label in peers:
        c = check(tool, cmd, ours)
        if c is None:
            verdict[tool] = ("failed", "")
            continue
        (rs, ps), (rn, pn) = c["smooth"], c["noise"]
        numbers = f"{fmt(rs, '.4f')} / {fmt(ps, '.3f')} | {fmt(rn, '.4f')} / {fmt(pn, '.3f')}"
        bad = [x for x in (rs, ps, rn, pn) if x is None] or rs > MAX_RMS or max(ps, pn) > MAX_PEAK
        note = label or ("differs" if bad else "")
        if label and not bad:
            note += " (the check passed)"
        verdict[tool] = (note, numbers)
        tools.append((tool, cmd, note))
    src = f"{work}/smooth.ppm"
    for t in sorted({1, threads}):
        wall = {tool: [] for tool, _, _ in tools}
        cpu = {tool: [] for tool, _, _ in tools}
        for r in range(runs):
            k = r % len(tools)
            for tool, cmd, _ in tools[k:] + tools[:k]:
                out = f"{work}/t_{tool}.ppm"
                # Every run writes a new file: none pays for emptying the last one.
                if os.path.exists(out):
                    os.remove(out)
                got = run(command(tool, cmd, ours, src, out), t)
                if got:
                    wall[tool].append(got[0])
                    cpu[tool].append(got[1] / got[0])
        best = None
        for tool, cmd, note in tools:
            if not wall[tool] or len(wall[tool]) != len(wall["ours"]):
                continue
            ratios = [a / b for a, b in zip(wall["ours"], wall[tool])]
            med = statistics.median(wall[tool])
            ratio = statistics.median(ratios)
            if tool != "ours" and not note and (best is None or med < best[1]):
                best = (tool, med, ratio)
            rows.append((what, t, tool, med, statistics.median(cpu[tool]), ratio if tool != "ours" else None,
                         verdict[tool][1], note))
        summary.append((what, t, statistics.median(wall["ours"]), best))
    for tool, cmd, label in peers:
        if verdict.get(tool, ("",))[0] == "failed":
            rows.append((what, "-", tool, None, None, None, "", "failed"))

print("| operation | threads | tool | median s | cpu | ours / tool | smooth: rms / peak \\| noise: rms / peak | note |")
print("|---|---|---|---|---|---|---|---|")
for what, t, tool, med, use, ratio, numbers, note in rows:
    print(f"| {what} | {t} | {tool} | {fmt(med)} | {fmt(use, '.1f')} | {fmt(ratio, '.2f')} | {numbers} | {note} |")
print()
print("| operation | threads | ours median s | fastest matching peer (median s) | ours / best |")
print("|---|---|---|---|---|")
for what, t, mine, best in summary:
    peer = f"{best[0]} {best[1]:.3f}" if best else "none matches"
    print(f"| {what} | {t} | {mine:.3f} | {peer} | {fmt(best[2] if best else None, '.2f')} |")
PY
exit "$status"
