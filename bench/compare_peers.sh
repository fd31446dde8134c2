#!/usr/bin/env bash
# Whole-process speed of our image operations side by side with vips, G'MIC
# and ImageMagick doing the same work on the same BMP, every tool held to the
# same number of threads.
#
#   bench/compare_peers.sh [build-dir] [side] [threads] [pair...]
#
# With pair names (io, gaussian-s10, levels, ...) only those pairs run.
#
# Needs qtx_op in <build-dir>/bin and the peers (scripts/setup.sh --bench).
# For each pair the outputs are compared first (normalised RMS difference,
# 0..1); a peer whose output differs by more than 0.01 does other work: its
# row is labelled "differs" and left out of the ranking. The table gives the
# min and median seconds of each tool (hyperfine, whole process including
# reading and writing the BMP) and ours over the fastest matching peer.
# vips reads and writes BMP through its ImageMagick loader: the "io" row
# shows what that costs each tool. vips's affine transform does not wrap
# around, so its rotation does other work (our rotation wraps).
set -euo pipefail

build=${1:-"$(dirname "$0")/../build"}
side=${2:-4096}
threads=${3:-4}
op="$build/bin/qtx_op"
runs=${RUNS:-5}
shift $(($# < 3 ? $# : 3))
only=" $* "
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in hyperfine vips gmic /usr/bin/convert /usr/bin/compare; do
  command -v "$tool" >/dev/null || { echo "compare_peers: $tool is missing (scripts/setup.sh --bench)" >&2; exit 1; }
done
[ -x "$op" ] || { echo "compare_peers: $op is missing (build first)" >&2; exit 1; }

export QTX_THREADS=$threads VIPS_CONCURRENCY=$threads OMP_NUM_THREADS=$threads MAGICK_THREAD_LIMIT=$threads
in="$work/in.bmp"
/usr/bin/convert -size "${side}x${side}" xc: +noise Random -blur 0x2 -type TrueColor "BMP3:$in"

printf '%-22s %-10s %9s %9s %8s %s\n' pair tool min median ratio note
row() { printf '%-22s %-10s %9s %9s %8s %s\n' "$@"; }

# compare_pair NAME "our args" then peer specs "tool|command with IN and OUT"
compare_pair() {
  local name=$1 ours=$2
  [ "$only" = "  " ] || [[ "$only" == *" $name "* ]] || return 0
  shift 2
  local ourOut="$work/ours.bmp" opName=${ours%% *} params=""
  [ "$opName" != "$ours" ] && params=${ours#* }
  # shellcheck disable=SC2086
  "$op" "$opName" "$in" "$ourOut" $params >/dev/null
  local cmds=("$op $opName $in $work/t_ours.bmp $params") tools=(ours) notes=("")
  for peer in "$@"; do
    local tool=${peer%%|*} cmd=${peer#*|}
    local out="$work/$tool.bmp"
    local run=${cmd//IN/$in}
    eval "${run//OUT/$out}" >/dev/null 2>&1 || { notes+=("failed"); tools+=("$tool"); cmds+=(""); continue; }
    local rms
    rms=$(/usr/bin/compare -metric RMSE "$ourOut" "$out" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)
    tools+=("$tool")
    cmds+=("${run//OUT/$work/t_$tool.bmp}")
    if awk -v r="${rms:-1}" 'BEGIN { exit !(r <= 0.01) }'; then notes+=("rms $rms"); else notes+=("differs (rms $rms)"); fi
  done
  local json="$work/$name.json" args=()
  for c in "${cmds[@]}"; do [ -n "$c" ] && args+=("$c"); done
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$json" "${args[@]}" >/dev/null 2>&1
  python3 - "$json" "$name" "${tools[*]}" "$(printf '%s\n' "${notes[@]}")" "${cmds[*]:+x}" <<'PY'
import json, sys, statistics
data = json.load(open(sys.argv[1]))["results"]
name, tools = sys.argv[2], sys.argv[3].split()
notes = sys.argv[4].split("\n")
times = {}
i = 0
for t, n in zip(tools, notes):
    if n == "failed":
        print(f"{name:22s} {t:10s} {'-':>9s} {'-':>9s} {'-':>8s} failed")
        continue
    r = data[i]; i += 1
    times[t] = (min(r["times"]), statistics.median(r["times"]), n)
ours = times["ours"][1]
peers = [v[1] for k, v in times.items() if k != "ours" and not v[2].startswith("differs")]
best = min(peers) if peers else None
for t, (mn, md, n) in times.items():
    ratio = f"{ours / best:.2f}" if (t == "ours" and best) else ""
    print(f"{name:22s} {t:10s} {mn:9.3f} {md:9.3f} {ratio:>8s} {n}")
PY
}

compare_pair io "io" \
  "vips|vips copy IN OUT" "gmic|gmic -input IN -output OUT" "magick|/usr/bin/convert IN -type TrueColor BMP3:OUT"
compare_pair gaussian-s10 "gaussian 10" \
  "vips|vips gaussblur IN OUT 10 --min-ampl 0.002" "gmic|gmic -input IN -blur 10,1,1 -output OUT" \
  "magick|/usr/bin/convert IN -blur 35x10 -type TrueColor BMP3:OUT"
compare_pair gallery-gaussian-r10 "gallery-gaussian 10" \
  "vips|vips gaussblur IN OUT 3.3333 --min-ampl 0.011" "gmic|gmic -input IN -blur 3.3333,1,1 -output OUT" \
  "magick|/usr/bin/convert IN -blur 10x3.3333 -type TrueColor BMP3:OUT"
compare_pair unsharp "unsharp 1 2 0" \
  "magick|/usr/bin/convert IN -unsharp 7x2+1+0 -type TrueColor BMP3:OUT"
compare_pair rotate-30 "rotate 30" \
  "vips|vips affine IN OUT '0.8660254 -0.5 0.5 0.8660254' --oarea '0 0 $side $side' --extend repeat --interpolate bilinear" \
  "gmic|gmic -input IN -rotate -30,1,2,0,0 -output OUT" \
  "magick|/usr/bin/convert IN -virtual-pixel tile -interpolate bilinear -filter point -distort SRT '0,0 1 -30 0,0' -type TrueColor BMP3:OUT"
compare_pair lanczos-half "lanczos 0.5" \
  "vips|vips resize IN OUT 0.5 --kernel lanczos3" "gmic|gmic -input IN -resize 50%,50%,1,3,6 -output OUT" \
  "magick|/usr/bin/convert IN -filter Lanczos -resize 50% -type TrueColor BMP3:OUT"
compare_pair median-3x3 "median" \
  "vips|vips rank IN OUT 3 3 4" "gmic|gmic -input IN -median 3 -output OUT" \
  "magick|/usr/bin/convert IN -statistic median 3x3 -type TrueColor BMP3:OUT"
compare_pair levels "levels 25 230 1.3" \
  "magick|/usr/bin/convert IN -level 9.803922%,90.196078%,1.3 -type TrueColor BMP3:OUT"
# Curves and colour balance are a lookup table per channel: the peers apply
# our tables (written by qtx_op lut) with their own lookup-table step.
"$op" lut curves "$work/lut32.bmp" && /usr/bin/convert "$work/lut32.bmp" -type TrueColor "BMP3:$work/curves_lut.bmp"
compare_pair curves "curves" \
  "vips|vips maplut IN OUT $work/curves_lut.bmp" \
  "magick|/usr/bin/convert IN $work/curves_lut.bmp -interpolate integer -clut -type TrueColor BMP3:OUT"
"$op" lut color-balance "$work/lut32.bmp" 30 -10 20 && /usr/bin/convert "$work/lut32.bmp" -type TrueColor "BMP3:$work/balance_lut.bmp"
compare_pair color-balance "color-balance 30 -10 20" \
  "vips|vips maplut IN OUT $work/balance_lut.bmp" \
  "magick|/usr/bin/convert IN $work/balance_lut.bmp -interpolate integer -clut -type TrueColor BMP3:OUT"
