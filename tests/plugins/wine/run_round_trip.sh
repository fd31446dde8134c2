#!/usr/bin/env bash
# Runs the 64-bit plug-in's round trip under wine64: the test host loads the
# module and calls its selectors, the module starts the Windows launcher,
# the launcher starts a stand-in main program that edits the exchange file.
#
#   run_round_trip.sh <work folder> <module> <launcher> <test host> <stand-in>
#
# The wine prefix is made once in <work folder>/prefix (its HOME, and so its
# documents folder, is <work folder>/home) and reused by later runs. Exit 77
# (the test is skipped) when wine is not installed or cannot start.
set -uo pipefail
work=$1 module=$2 launcher=$3 host=$4 standin=$5
skip() { echo "SKIPPED: $*"; exit 77; }

wine=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine=$candidate; break; fi
done
[ -n "$wine" ] || skip "wine64 is not installed (scripts/setup.sh installs it)"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)
for f in "$module" "$launcher" "$host" "$standin"; do
  [ -f "$f" ] || { echo "FAILED: $f is not built"; exit 1; }
done

mkdir -p "$work/home"
export WINEPREFIX=$work/prefix HOME=$work/home WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
stop_wine() { [ -n "$wineserver" ] && timeout 30 "$wineserver" -k >/dev/null 2>&1; }
# Waits until every process of the prefix has ended: wineboot returns while
# the processes it started still set the prefix up, and killing them then
# leaves a prefix whose programs fail to start. Killed after 120 s.
settle_wine() { [ -n "$wineserver" ] && { timeout 120 "$wineserver" -w >/dev/null 2>&1 || stop_wine; }; }

# One prefix for every run: made under a lock, marked when complete.
exec 9>"$work/prefix.lock"
flock 9
if [ ! -f "$WINEPREFIX/.qtx-ready" ]; then
  rm -rf "$WINEPREFIX"
  started=$(date +%s)
  if ! timeout 300 "$wine" wineboot -i >"$work/wineboot.log" 2>&1; then
    stop_wine
    skip "wine cannot start here (wineboot failed, see $work/wineboot.log)"
  fi
  settle_wine
  # Windows without a display: wine's null display driver.
  timeout 60 "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >>"$work/wineboot.log" 2>&1
  settle_wine
  touch "$WINEPREFIX/.qtx-ready"
  echo "made the wine prefix in $(( $(date +%s) - started )) s"
fi
flock -u 9

# The install folder holds the launcher and the stand-in main program; the
# empty one names a launcher that cannot start. The launcher ends with a
# message where no main program is installed, where the main program's
# file cannot start, and where the stand-in deletes the exchange file.
run=$work/round-trip
rm -rf "$run" "$HOME/Corvalin"
mkdir -p "$run/install" "$run/empty" "$run/no-program" "$run/bad-program" "$run/vanishing"
for folder in install no-program bad-program vanishing; do cp "$launcher" "$run/$folder/qtx_exe.exe"; done
cp "$standin" "$run/install/qtx.exe"
cp "$standin" "$run/vanishing/qtx.exe"
echo delete >"$run/vanishing/standin.mode"
echo "not a program" >"$run/bad-program/qtx.exe"
cd "$run" || exit 1
timeout 150 "$wine" "$host" "$module" install empty result.bmp no-program bad-program vanishing
rc=$?
stop_wine
for folder in install vanishing; do
  [ -f $folder/standin.log ] && sed "s/^/stand-in ($folder): /" $folder/standin.log
done
if [ $rc -eq 124 ]; then echo "FAILED: the round trip did not end within 150 s"; fi
exit $rc
