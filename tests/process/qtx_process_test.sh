#!/usr/bin/env bash
# shellcheck disable=SC2317  # the checks are functions that wait_until and the trap call by name
# Runs the built program as its own process and closes it the way a user does:
# a private virtual display with a window manager, a fresh HOME for each case,
# the welcome window closed with Esc and the main window with Alt+F4. Each case
# must end with exit code 0 and leave the settings the close writes.
#
#   tests/process/qtx_process_test.sh path/to/qtx
#   (QTX_PROCESS_CASE=name runs one case of the table alone,
#   QTX_PROCESS_SKIP="name ..." all but those; QTX_PROCESS_SCREEN=1024x640
#   runs them on a screen of that size, 1600x1000 unless told;
#   QTX_PROCESS_SHOTS=folder keeps a screenshot there of a fault that needs
#   one, as the CTest tests do in build/process-shots)
#
# The cases (one row each in the table at the end):
#   picture    a picture named on the command line, shown, then the close
#   modal      the same with the New Image dialog open (Ctrl+N): the dialog
#              blocks the main window, so the user closes it first
#   tiled      the same with the tiled view open (F12), a window of its own
#   keys       the parameters dialog opened on a tile of the variations
#              window gives the keyboard back to it when it closes (Esc
#              there then closes the variations window); Levels opened from
#              the Image menu has the keyboard, keys typed as it shows
#              included (Tab to its output's black point, a value there):
#              Esc closes it; opened again, Alt+F4 closes it and nothing
#              else; the help asked for in it gives the keyboard back to it
#              when it closes; then Ctrl+F4 closes the picture
#   handover   a second start with another picture hands it to the first
#              program and ends; the first shows it
#   generate   a texture generated from the tool palette into a large picture,
#              the main window closed while it runs; the save question that
#              follows is answered No
#   palette    the open tool palette dragged by its caption (the window
#              manager moves it): it stays whole where it is put, rolls up
#              there and unrolls there; then a modal dialog comes above the
#              palette and the help asked for in it above the dialog
#   placement  every top-level window of the program opened by its own
#              command (the tool palette, the organizer, the parameters
#              dialog, the variations window, the filter gallery plain and
#              with stages, help from the main window and from a window that
#              stays on top, each tool dialog of the Image menu): each lies
#              wholly on the screen, frame included, covers no menu title of
#              the main window and is above the window it was opened from.
#              In a fresh profile first, where the user moves the windows;
#              then again after a restart, where they come back to those
#              places. The palette keeps its place through the organizer and
#              the tiled view. The parameters dialog, put over the menu
#              titles by the user, comes back there within a run and after
#              the restart (only a first showing keeps clear of them). The
#              Layers Palette comes back where
#              it was moved; windows that grow stay wholly on the screen:
#              "Optimize Image File" (Options... of Save As) expanded low on
#              the screen and restored at that size, the palette unrolled
#              after the user put it partly off the screen's corner, and the
#              organizer opened from there.
#   typed      a value typed at a human pace into a number box of each
#              window that has them (the tool bar's zoom box, the Image
#              menu's tools, New Image and its colour dialog, Optimize Image
#              File, Randomize Gradient, the texture parameters window with
#              a clipart code, the text tool, free transform) right after
#              the window opens, into its first box, which has the keyboard
#              (no Tab, no click), or the next ones reached by Tab, and
#              confirmed as a user does: the box shows the value the program
#              took, read back through the clipboard as a user copies it;
#              Enter in the Resynthesizer runs Generate. Then each window
#              opens a second time in the run (the keyboard left elsewhere
#              when it closed) and takes a value past each box's range: the
#              box shows the range's end; the Resynthesizer's source list
#              takes no typed text. Last, on a large picture handed over,
#              each of these windows opened again with the value typed at
#              once after the command that opens it, before the window
#              shows: the value is in the box that has the window's
#              keyboard.
#   closing    each tool window (the text window, free transform, the tools
#              of the Image menu, New Image, Change Layer Name, the mask
#              editor, Optimize Image File, the filter gallery, the
#              parameters dialog, the variations window, the organizer)
#              changes the picture (or the options, the name, the mask) and
#              is closed by Cancel, by Esc, by Alt+F4 and by its frame's
#              close box in turn: the picture is as before each time, the
#              layers and their records at the end (the .qtx files saved
#              before and after are the same). Then the program's close
#              while the stage gallery holds an edited list: the gallery
#              asks first, and a Cancel to any question keeps all as it is.
#   library    a filter setting of the online library (a ".qvxl" file) named
#              on the command line of a restart: the add-filter dialog comes
#              once the start is over, the welcome window closed before it,
#              never over it; Yes installs the tool, and the palette opens
#              its toolbox with the new button selected (a click on it
#              changes nothing); closed, the program stores that selection.
#   boxes      a box of the main window's raised while a window that stays
#              on top has a modal dialog open: the Add dialog of the texture
#              parameters window refuses a name no tool can have. The user
#              clicks the parameters window, which raises it: the box is
#              still the topmost window and takes the click on its OK; the
#              Add dialog has the keyboard again.
#   corners    a first start: the main window lies wholly on the screen; the
#              open tool palette dragged by its caption past each corner of
#              the screen in turn is wholly on the screen, in that corner,
#              once the drag is over, and the organizer opened from it there
#              is wholly on the screen; then the parameters dialog of a
#              gradient, opened from the last corner. (One program start: run
#              on each screen size.)
#   gallery    F11 in the filter gallery with stages and in the plain one:
#              the tiled view shows above the main window and under the
#              gallery, which keeps the keyboard (a click on the view
#              included); F11 again closes it and opens it again; in the
#              main window F11 opens it with the keyboard, Esc and the window
#              manager's close end it, and F11 opens it again after that.
#   minimise   a picture of the host editor handed over (a second start
#              with the 64-bit plug-in's exchange file), closed with Ctrl+F4
#              and No to the question whether to apply the change: the
#              program answers the host and steps aside, every window of it
#              leaves the screen (the tool palette and the layer palette
#              with the main window), and the main window brought back (as
#              a task bar does) brings them back; minimised again with the
#              palette's organizer open, the organizer goes and comes back
#              with them.
#   interrupted a long run started in each window that has one (the
#              parameters dialog's preview of 1000 leaves, the variations
#              window's tiles of them, the resynthesizer on a picture large
#              enough that it warns first and on 4000 x 3000 in its
#              preparation, the stage gallery's Generate and the plain
#              gallery's Water Paint on a large picture, the previews of
#              Flare FX and Deformation there, the plain gallery's Gaussian
#              blur at its largest radius on 4000 x 3000, a generation from
#              the palette), and
#              while it runs a close (Esc, Alt+F4, the
#              frame's close box, its Close, OK or Cancel), a click on another
#              tool of the palette, Esc in the main window, a letter typed
#              into the palette's window or a click on the main window in a
#              generation's last phase (its texture in the picture, its
#              progress bar running to its end), F1 (the help it
#              brings closed while Deformation previews again) or a switch
#              of language: the window leaves the screen within a second (the
#              bound with QTX_PROCESS_STRICT=1, on a machine at rest; else
#              5 s, a later window reported; for the resynthesizer on
#              4000 x 3000 also at most 0.75 s of the program's processor
#              time from the key until it rests, for the Gaussian blur 0.4 s
#              until its window went), the run ends with it, the picture is as before (on the screen, and
#              its layers saved as .qtx before and after its rows), and the
#              next row opens. After the switch a stage tool's gallery names
#              its effect. Last, the program's own close while a generation
#              runs: its question (if it asks) and its end each within a
#              second. Each row is reported; a program that cannot go on is
#              started again for the rows after it.
#
# A command whose window does not come while the program sits idle is given
# again, as a user would (at most twice, within a bound).
#
# Needs Xvfb, openbox, xdotool, xclip and ImageMagick (scripts/setup.sh installs
# them); exits 77 (skipped) without them. The screen probe is built beside
# the program. The picture is found on the screen by its colour: no window of
# the program names an open document.
set -uo pipefail

qtx=${1:?usage: qtx_process_test.sh path/to/qtx}
skip() { echo "SKIPPED: $*"; exit 77; }
[ -x "$qtx" ] || { echo "FAILED: no program at $qtx"; exit 1; }
for t in Xvfb openbox xdotool xclip; do command -v "$t" >/dev/null || skip "$t is missing (scripts/setup.sh installs it)"; done
# ImageMagick's own programs, by their full names where the system has them.
magick_tool() { if [ -x "/usr/bin/$1" ]; then echo "/usr/bin/$1"; else command -v "$1"; fi; }
if ! convert=$(magick_tool convert) || ! import=$(magick_tool import); then
  skip "ImageMagick is missing (scripts/setup.sh installs it)"
fi
# The test's own look at the screen and the windows, built beside the program
# (a few milliseconds a look, where the general tools take a tenth of a
# second or more a start on a busy machine).
probe=$(dirname "$qtx")/qtx_screen_probe
[ -x "$probe" ] || { echo "FAILED: no $probe (the build makes it beside the program)"; exit 1; }

work=$(mktemp -d)
work=$(realpath "$work")
xvfb_pid="" wm_pid="" started_pids=()
cleanup() {
  for p in "${started_pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A case's limit follows from what it does: each start of the program may
# take a minute (the start and its welcome window on a busy machine), and
# each step of the user's (a key, a text, a click) three seconds. The
# program promises its answer to a step within a second at rest; a machine
# at four times its cores' load stretches that and the test's own look at
# the screen to about three. A case past its limit stops at its next wait
# and is reported with its long waits. (The test's limit in CTest only ends
# a run that cannot get to a wait.)
start_budget=60 step_budget=3
case_begin="" starts=0 steps=0 over_limit=""
past_limit() {
  [ -n "$case_begin" ] && [ $((SECONDS - case_begin)) -gt $((starts * start_budget + steps * step_budget)) ]
}

# Polls a command until it succeeds, at most $1 seconds. A wait that ran to
# its bound, or took 3 s or more, is noted with the steps that led to it
# (where a case spends its time on a busy machine; printed after the case).
wait_until() {
  local bound=$1
  shift
  local wait_t0=${EPOCHREALTIME/[.,]/} end=$((SECONDS + bound)) wait_result=0 wait_ms
  until "$@"; do
    [ $SECONDS -lt $end ] || { wait_result=1; break; }
    if past_limit; then
      over_limit="past its limit: $steps steps and $starts starts of the program in $((SECONDS - case_begin)) s"
      wait_result=2
      break
    fi
    sleep 0.2
  done
  wait_ms=$(((10#${EPOCHREALTIME/[.,]/} - 10#$wait_t0) / 1000))
  if [ $wait_result != 0 ] || [ $wait_ms -ge 3000 ]; then
    local wait_note=""
    [ $wait_result != 1 ] || wait_note=" (its bound)"
    [ $wait_result != 2 ] || wait_note=" (the case's limit)"
    printf '%d.%d s%s  %s < %s\n' $((wait_ms / 1000)) $((wait_ms % 1000 / 100)) "$wait_note" "$*" \
      "$(IFS='<'; echo "${FUNCNAME[*]:1:4}")" >>"$work/waits" 2>/dev/null
  fi
  [ $wait_result = 0 ]
}

# The user's steps: each key, text or click given through the window system
# (a command of xdotool that moves the mouse or types), counted per case.
xdotool() {
  case ${1:-} in
    key | type | mousemove | click | windowactivate) steps=$((steps + 1)) ;;
  esac
  command xdotool "$@"
}

# ---------------------------------------------------------------- the display

# The screen's size: QTX_PROCESS_SCREEN=<width>x<height>, 1600x1000 unless told.
screen=${QTX_PROCESS_SCREEN:-1600x1000}
[[ $screen =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "FAILED: QTX_PROCESS_SCREEN=$screen is not <width>x<height>"; exit 1; }
screen_w=${BASH_REMATCH[1]} screen_h=${BASH_REMATCH[2]}
# Xvfb picks a free display number itself and writes it, with a line end,
# once it accepts clients. A display or window manager that does not come
# up (a start that met another's on a busy machine) is started afresh, at
# most three times.
display_up() { grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null; }
# Ready once it answers for the desktops (a property only a window manager sets).
wm_ready() { xdotool get_num_desktops >/dev/null 2>&1; }
start_display() {
  : >"$work/display"
  # (Its screen also lies in a file, where a pixel is read at once: see
  # fb_pixel.)
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -fbdir "$work" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until 20 display_up || { why="Xvfb did not start"; return 1; }
  DISPLAY=":$(tr -dc '0-9' <"$work/display")"
  export DISPLAY
  # Its own HOME: no settings of the user's own desktop.
  mkdir -p "$work/wm"
  env -i HOME="$work/wm" DISPLAY="$DISPLAY" PATH="$PATH" openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_until 20 wm_ready || { why="openbox did not start"; return 1; }
}
tries=0
until start_display; do
  tries=$((tries + 1))
  kill "$wm_pid" "$xvfb_pid" 2>/dev/null
  wait "$wm_pid" "$xvfb_pid" 2>/dev/null
  wm_pid="" xvfb_pid=""
  if [ $tries -ge 3 ]; then
    echo "FAILED: $why"
    cat "$work/xvfb.log" "$work/openbox.log" 2>/dev/null
    exit 1
  fi
  echo "note: $why; the display is started again"
done

# ---------------------------------------------------------------- helpers

# Plain colours: nothing else on the screen has them.
magenta='#FF00FF' cyan='#00FFFF'
picture() {  # picture <file> <width>x<height> <colour>
  [ -f "$1" ] || "$convert" -size "$2" "xc:$3" "$1"
}
# How many pixels of the screen have the colour (#RRGGBB).
colour_count() { "$probe" count "$1"; }
shows_colour() { [ "$(colour_count "$1")" -ge 2000 ] 2>/dev/null; }

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null; }
# The title of the window that has the keyboard.
active_name() {
  local w
  w=$("$probe" active) && xdotool getwindowname "$w" 2>/dev/null
}
# The first visible window with a title matching $1: FOUND. A search that
# meets a window going away while it looks finds nothing: it looks again,
# for at most 10 s.
found_window() { FOUND=$(visible "$1" | head -1); [ -n "$FOUND" ]; }
find_window() { wait_until 10 found_window "$1"; }
# The program's main window: its one visible window titled "Pattern Loom"
# once the splash has gone (a hidden window of the same name leads its group).
main_window() {
  local found
  found=$(visible '^Pattern Loom$')
  [ "$(echo "$found" | grep -c .)" -eq 1 ] && main=$found
}
welcome_shown() { welcome=$(visible '^Welcome' | head -1); [ -n "$welcome" ]; }
welcome_gone() { [ -z "$(visible '^Welcome')" ]; }
is_active() { [ "$("$probe" active)" = "$1" ]; }
# The active window is a new one that covers the whole screen (the tiled view).
full_screen_active() {
  local w
  w=$(xdotool getactivewindow 2>/dev/null) || return 1
  [ "$w" != "$main" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$w")"
  [ "$WIDTH" -ge "$screen_w" ] && [ "$HEIGHT" -ge "$screen_h" ]
}
# The keys go to the window the user has brought forward. (A window that
# has the keyboard at the first look is not looked at again.)
keys_to() {
  local w=$1
  shift
  if ! is_active "$w"; then
    timeout 5 xdotool windowactivate --sync "$w" >/dev/null 2>&1
    wait_until 5 is_active "$w" || return 1
  fi
  xdotool key "$@"
}
ended() { ! kill -0 "$1" 2>/dev/null; }

# The keys case: the user's keys go to whatever window has the keyboard (no
# window is brought forward for them).
levels_keys() {
  local levels="" help=""
  levels_shown() { levels=$(visible '^Levels' | head -1); [ -n "$levels" ]; }
  levels_gone() { [ -z "$(visible '^Levels')" ]; }
  open_levels() {
    menu_keys alt+i l || { why="the Image menu did not open"; return 1; }
    wait_until 10 levels_shown || { why="Levels did not open"; return 1; }
    wait_until 10 is_active "$levels" || { why="Levels does not have the keyboard (\"$(active_name)\" has)"; return 1; }
  }
  # Keys typed as soon as the window shows reach the box that has the
  # keyboard there (the input's black point): three Tabs take them to the
  # output's black point, and 200 there turns the magenta picture pink.
  menu_keys alt+i l || { why="the Image menu did not open"; return 1; }
  wait_until 10 levels_shown || { why="Levels did not open"; return 1; }
  xdotool key --delay 130 Tab Tab Tab
  xdotool type --delay 130 200
  xdotool key Tab
  wait_until 10 shows_colour '#FFC8FF' || { why="keys typed as Levels showed did not reach its boxes"; return 1; }
  xdotool key Escape
  wait_until 10 levels_gone || { why="Esc did not close Levels"; return 1; }
  open_levels || return 1
  xdotool key Escape
  wait_until 10 levels_gone || { why="Esc did not close Levels"; return 1; }
  open_levels || return 1
  xdotool key alt+F4
  wait_until 10 levels_gone || { why="Alt+F4 did not close Levels"; return 1; }
  open_levels || return 1
  # Alt+F4 asked nothing and closed no other window.
  [ "$(visible '^Pattern Loom$' | grep -c .)" -eq 1 ] || { why="Alt+F4 in Levels brought up a question"; return 1; }
  xdotool key F1
  help_shown() { help=$(visible 'Help File' | head -1); [ -n "$help" ] && is_active "$help"; }
  wait_until 10 help_shown || { why="F1 in Levels showed no help with the keyboard"; return 1; }
  xdotool key alt+F4
  wait_until 10 is_active "$levels" || { why="after the help closed \"$(active_name)\" has the keyboard, not Levels"; return 1; }
  xdotool key Escape
  wait_until 10 levels_gone || { why="Esc after the help did not close Levels"; return 1; }
  # Ctrl+F4 closes the picture; Levels opened and cancelled left it marked
  # changed, so the save question comes first: Cancel keeps the picture, No
  # lets it go.
  local question=""
  asked() {
    local w
    for w in $(visible '^Pattern Loom$'); do [ "$w" != "$main" ] && question=$w && return 0; done
    return 1
  }
  keys_to "$main" ctrl+F4 || { why="the main window could not be brought forward"; return 1; }
  wait_until 10 asked || { why="Ctrl+F4 on the changed picture asked nothing"; return 1; }
  keys_to "$question" Escape
  wait_until 10 eval '! asked' || { why="Cancel did not end the save question"; return 1; }
  shows_colour "$magenta" || { why="the picture closed although the question was cancelled"; return 1; }
  keys_to "$main" ctrl+F4
  wait_until 10 asked || { why="Ctrl+F4 asked nothing the second time"; return 1; }
  keys_to "$question" alt+n
  picture_gone() { ! shows_colour "$magenta"; }
  wait_until 10 picture_gone || { why="Ctrl+F4 did not close the picture"; return 1; }
}

# The parameters dialog opened on a tile of the variations window gives the
# keyboard back to the variations window when it closes: Esc there then
# closes the variations window.
variations_keys() {
  local variations parameters
  first_tool || return 1
  opens "the variations window" '^Variations$' palette_button 193 || return 1
  variations=$W
  wait_until 30 program_idle || { why="the variations window does not come to rest"; return 1; }
  click_in "$variations" 49 48 || return 1
  opens "the parameters dialog" '^Texture parameters' keys_to "$variations" alt+p || return 1
  parameters=$W
  wait_until 10 is_active "$parameters" || { why="the parameters dialog does not have the keyboard"; return 1; }
  wait_until 30 program_idle || { why="the parameters dialog does not come to rest"; return 1; }
  xdotool key Escape
  wait_until 10 gone "$parameters" || { why="Esc did not close the parameters dialog"; return 1; }
  wait_until 10 is_active "$variations" ||
    { why="after the parameters dialog closed \"$(active_name)\" has the keyboard, not the variations window"; return 1; }
  xdotool key Escape
  wait_until 10 gone "$variations" || { why="Esc did not close the variations window"; return 1; }
}

start_program() {  # start_program <home> <args...>; sets pid
  local home=$1
  shift
  starts=$((starts + 1))
  # Nothing of the caller's session: the single-instance socket lies in the
  # runtime folder, so a program of another run never takes the file.
  [ -d "$home/runtime" ] || mkdir -m 700 "$home/runtime"
  env -i HOME="$home" XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$DISPLAY" PATH="$PATH" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    "$qtx" "$@" >>"$log" 2>&1 &
  pid=$!
  started_pids+=("$pid")
}

# ---------------------------------------------------------------- the user's steps

# The tool palette starts as a strip; the mouse passing over its caption
# opens it. It is open when it is tall and drawn so: its caption along its
# top edge and its tool bar under it, not the caption of a strip that the
# window system shows at the open size. Sets X and Y to the open palette's
# place. (Found by its title, or the window `palette_window` names: a case
# that changes the program's language finds it so.)
open_palette() {
  local palette=${palette_window:-}
  if [ -z "$palette" ]; then
    find_window '^Tool Palette' || { why="the tool palette is not shown"; return 1; }
    palette=$FOUND
  fi
  palette_open() {
    eval "$(xdotool getwindowgeometry --shell "$palette")"
    if [ "$HEIGHT" -gt 200 ]; then
      local top bar
      read -r top bar < <(pixels $((X + 200)) $((Y + 12)) $((X + 200)) $((Y + 49)))
      [ "$top" != "$bar" ] && return 0
    fi
    xdotool mousemove $((X + 120)) $((Y + 10)) mousemove $((X + 126)) $((Y + 13))
    return 1
  }
  wait_until 10 palette_open || { why="the tool palette did not open (at $X,$Y ${WIDTH}x$HEIGHT)"; return 1; }
}
# The colour of a pixel of the screen (#RRGGBB); of two pixels, from one
# look at the screen.
pixel() { "$probe" pixel "$1" "$2"; }
pixels() { "$probe" pixel "$1" "$2" "$3" "$4"; }
# The window manager's stacking order, bottom to top, as window titles.
stacking() {
  local w
  for w in $(client_ids); do xdotool getwindowname "$((w))"; done
}
# True when window title $1 lies above window title $2 in the stacking order.
above() {
  local order
  order=$(stacking)
  [ "$(echo "$order" | grep -n "^$1" | tail -1 | cut -d: -f1)" -gt "$(echo "$order" | grep -n "^$2" | head -1 | cut -d: -f1)" ] \
    2>/dev/null
}
# Processor time the process has used, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

# ---------------------------------------------------------------- where windows lie

# The windows the window manager manages, bottom to top (hexadecimal ids).
client_ids() { "$probe" stack; }
# A window's frame on the screen (its client area and the frame around it):
# FX FY FW FH; CX CY CW CH are its client area; MAPPED whether it shows.
frame_of() {
  local line FL FR FT FB
  CX="" CY="" FW="" FH="" MAPPED=0
  line=$("$probe" frame "$1") || return 1
  eval "$line"
  FX=$((CX - FL)) FY=$((CY - FT)) FW=$((CW + FL + FR)) FH=$((CH + FT + FB))
}
mapped() { frame_of "$1" && [ "$MAPPED" = 1 ]; }
# The main window's menu titles, from the screen: the row of its menu bar
# up to the end of its last title (T_L T_T T_R T_B).
menu_titles() {
  frame_of "$main" || return 1
  local box w x
  box=$("$import" -silent -window root png:- 2>/dev/null |
    "$convert" png:- -crop "$((FW - 2))x21+$CX+$CY" +repage -fuzz 10% -trim -format '%@' info:)
  w=${box%%x*} x=${box#*+} x=${x%%+*}
  [ "${w:-0}" -gt 100 ] 2>/dev/null || { why="the main window's menu titles are not found ($box)"; return 1; }
  T_L=$CX T_T=$CY T_R=$((CX + x + w + 12)) T_B=$((CY + 21))
}
# True when window $1 lies above window $2 in the stacking order.
above_id() {
  local id i=0 a="" b=""
  for id in $(client_ids); do
    i=$((i + 1))
    [ $((id)) = "$1" ] && a=$i
    [ $((id)) = "$2" ] && b=$i
  done
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}
# The window's frame lies wholly on the screen.
on_screen() {  # on_screen <window> <what>
  frame_of "$1" || { why="$2 is gone"; return 1; }
  [ "$FX" -ge 0 ] && [ "$FY" -ge 0 ] && [ $((FX + FW)) -le "$screen_w" ] && [ $((FY + FH)) -le "$screen_h" ] && return 0
  why="$2 at $FX,$FY ${FW}x$FH is not wholly on the ${screen_w}x$screen_h screen"
  return 1
}
# The window is wholly on the screen, covers no menu title and lies above
# the window it was opened from; `why` says what is wrong.
# The frame as it lies once the window manager has carried out the last
# move or resize (a palette that rolls up or down changes place and size).
# The frame last looked at (FX FY FW FH) covers the menu titles.
covers_titles() {
  [ "$FX" -lt "$T_R" ] && [ $((FX + FW)) -gt "$T_L" ] && [ "$FY" -lt "$T_B" ] && [ $((FY + FH)) -gt "$T_T" ]
}
placed_well() {  # placed_well <window> <what>
  on_screen "$1" "$2" || return 1
  if covers_titles; then
    why="$2 at $FX,$FY ${FW}x$FH covers the menu titles ($T_L,$T_T to $T_R,$T_B)"
    return 1
  fi
}
check_window() {  # check_window <window> <opener> <what>
  wait_until 5 placed_well "$1" "$3" || return 1
  wait_until 5 above_id "$1" "$2" || { why="$3 is not above the window it came from: $(stacking | tr '\n' '|')"; return 1; }
}
# A window that comes back where the user put it, over the menu titles too:
# wholly on the screen and above the window it was opened from.
check_put_window() {  # check_put_window <window> <opener> <what>
  wait_until 5 on_screen "$1" "$3" || return 1
  wait_until 5 above_id "$1" "$2" || { why="$3 is not above the window it came from: $(stacking | tr '\n' '|')"; return 1; }
}
# A window shown since the list `before` was taken, with a title matching
# $2 (any title when empty): W.
new_window_since() {
  local id
  for id in $(client_ids); do
    [[ " $1 " == *" $id "* ]] && continue
    mapped "$id" || continue
    [ -z "$2" ] || xdotool getwindowname "$((id))" 2>/dev/null | grep -q "$2" || continue
    W=$((id))
    return 0
  done
  return 1
}
# The program sits idle: under a tenth of a processor's time for a second.
program_idle() {
  local t0 t1
  t0=$(cpu_ticks "$first") || return 1
  sleep 1
  t1=$(cpu_ticks "$first") || return 1
  [ $(((t1 - t0) * 10)) -lt "$(getconf CLK_TCK)" ]
}
# Runs a command of the user's and waits for the window it opens: W. When
# no window of the program has come and the program sits idle, the command
# went nowhere (a busy machine may show a palette a moment before it takes
# clicks): the user gives it again, as a user would, at most twice and
# within 40 s in all.
opens() {  # opens <what> <title or ""> <command...>
  local what=$1 title=$2 before again=0 end=$((SECONDS + 40))
  shift 2
  before=$(client_ids)
  "$@"
  until wait_until 10 new_window_since "$before" "$title"; do
    if [ $SECONDS -ge $end ] || [ $again -ge 2 ] || ! program_idle; then
      why="$what did not open"
      return 1
    fi
    # A window come by the end of the idle second means the command was
    # taken: it is never given twice.
    new_window_since "$before" "$title" && return 0
    if new_window_since "$before" ""; then
      why="$what did not open"
      return 1
    fi
    again=$((again + 1))
    echo "        note: $what did not open; the command is given again"
    "$@"
  done
}
gone() { ! mapped "$1"; }
# Closed as a user does, with the window manager's close.
close_window() {  # close_window <window> <what>
  keys_to "$1" alt+F4
  # A window closed while its preview runs goes once the run has stopped,
  # which a busy machine takes a while to reach.
  wait_until 30 gone "$1" || { why="$2 did not close (windows, lowest first: $(stacking | tr '\n' '|'); the keyboard at \"$(active_name)\")"; return 1; }
}
# Dragged by its title bar by the user, by (60, 45) or as far as asked; the
# client area's new place is MX MY. (Unless asked, not that way where the
# screen has no room for it: a small screen.)
move_window() {  # move_window <window> <what> [<right> <down>]
  frame_of "$1" || return 1
  local x0=$CX y0=$CY gx=$((FX + FW / 2)) gy=$((FY + 8)) dx=${3:-60} dy=${4:-45}
  if [ -z "${3:-}" ]; then
    [ $((FX + FW + dx)) -le "$screen_w" ] || dx=0
    [ $((FY + FH + dy)) -le "$screen_h" ] || dy=0
  fi
  xdotool mousemove "$gx" "$gy" sleep 0.2 mousedown 1 sleep 0.2 mousemove $((gx + 10)) $((gy + 8)) sleep 0.2 \
    mousemove $((gx + dx)) $((gy + dy)) sleep 0.2 mouseup 1
  moved_there() { frame_of "$1" && { [ "$CX" -ne "$x0" ] || [ "$dx" = 0 ]; } && { [ "$CY" -ne "$y0" ] || [ "$dy" = 0 ]; }; }
  wait_until 10 moved_there "$1" || { why="$2 could not be moved"; return 1; }
  MX=$CX MY=$CY
}
# The window's client area lies at $2,$3.
at_place() { frame_of "$1" && [ "$CX" = "$2" ] && [ "$CY" = "$3" ]; }
expect_at() {  # expect_at <window> <x> <y> <what>
  wait_until 5 at_place "$1" "$2" "$3" || { why="$4 is at $CX,$CY, not where it was left ($2,$3)"; return 1; }
}
# In the first run the user moves the window away; in the second (after the
# restart) it is back where it was left.
moved_or_back() {  # moved_or_back <run> <window> <name> <what>
  if [ "$1" = 1 ]; then
    move_window "$2" "$4" || return 1
    left_at[$3]="$MX $MY"
  else
    expect_at "$2" ${left_at[$3]} "$4"
  fi
}
# A menu of the main window opened by its key, then its items' keys once it
# shows (a menu is a window of its own that the window manager leaves alone).
menu_shown() { "$probe" popup 0; }
# A list that drops from a box: a window of its own too, taller than a tip.
list_shown() { "$probe" popup 60; }
menu_keys() {  # menu_keys <the menu's key> <keys...>
  keys_to "$main" "$1" || return 1
  shift
  wait_until 5 menu_shown || return 1
  xdotool key "$@"
}
# The palette's buttons, right of its gallery tree, and its first tool.
palette_button() {  # palette_button <offset from the palette's left>
  open_palette || return 1
  xdotool mousemove $((X + $1)) $((Y + 49)) click 1
}
first_tool() { open_palette && xdotool mousemove $((X + 188)) $((Y + 139)) click 1; }
# The first tool's parameters: the tool clicked, then the Parameters button
# (given again as a whole: a click that came while the palette was still
# showing the last search's page chose nothing).
first_tool_parameters() { first_tool && palette_button 224; }
# The palette's search: its box clicked, the text typed, Enter; the page of
# what it found is there once the program rests.
palette_search() {  # palette_search <text>
  palette_button 320 || return 1
  xdotool key ctrl+a
  xdotool type --delay 60 "$1"
  xdotool key Return
  wait_until 10 program_idle
}

# The Save As dialog with the JPEG type chosen in its list: SAVE_AS.
save_as_jpeg() {
  opens "the Save As dialog" '^Save As' menu_keys alt+f a || return 1
  SAVE_AS=$W
  frame_of "$SAVE_AS" || return 1
  xdotool mousemove $((CX + CW - 300)) $((CY + CH - 52)) click 1
  wait_until 5 list_shown || { why="the Save As dialog's type list did not open"; return 1; }
  xdotool key j Return
}
# "Optimize Image File" from Options... of the Save As dialog, the JPEG
# type chosen in its list (the Save As dialog stays open under it).
optimize_from_save_as() {
  save_as_jpeg || return 1
  xdotool mousemove $((CX + CW - 228)) $((CY + CH - 23)) click 1
}
# The windows of the program, each opened by its own command and checked;
# in the first run the user moves them, in the second (after a restart)
# they come back there.
declare -A left_at
place_windows() {  # place_windows <run: 1 or 2>
  local run=$1 palette help w
  menu_titles || return 1
  find_window '^Tool Palette' || { why="the tool palette is not shown"; return 1; }
  palette=$FOUND
  check_window "$palette" "$main" "the tool palette's strip" || return 1
  open_palette || return 1
  check_window "$palette" "$main" "the open tool palette" || return 1
  local px=$X py=$Y

  # The organizer, from the palette.
  opens "the organizer" '^ToolPalette Organizer' palette_button 263 || return 1
  check_window "$W" "$palette" "the organizer" || return 1
  close_window "$W" "the organizer" || return 1
  if [ "$run" = 1 ]; then
    # The palette keeps its place through the organizer and the tiled view.
    local cycle
    for cycle in 1 2; do
      keys_to "$main" F12 || { why="the main window could not be brought forward"; return 1; }
      wait_until 10 full_screen_active || { why="F12 showed no tiled view"; return 1; }
      xdotool key Escape
      tiled_gone() { ! full_screen_active; }
      wait_until 10 tiled_gone || { why="Esc did not close the tiled view"; return 1; }
    done
    open_palette || return 1
    [ "$X,$Y" = "$px,$py" ] || { why="the palette opened at $X,$Y after the organizer and the tiled view, not at $px,$py"; return 1; }
  fi

  # The parameters dialog, from the palette's first tool; F1 in it. In the
  # first run it opens clear of the menu titles; the user then puts it over
  # them, and there it comes back, in this run and after the restart.
  first_tool || return 1
  opens "the parameters dialog" '^Texture parameters' palette_button 224 || return 1
  w=$W
  if [ "$run" = 1 ]; then
    check_window "$w" "$palette" "the parameters dialog" || return 1
  else
    # (Checked before F1.)
    check_put_window "$w" "$palette" "the parameters dialog" || return 1
    expect_at "$w" ${left_at[parameters]} "the parameters dialog after the restart" || return 1
  fi
  opens "help from the parameters dialog" 'Help File' keys_to "$w" F1 || return 1
  help=$W
  check_window "$help" "$w" "help from the parameters dialog" || return 1
  wait_until 5 is_active "$help" || { why="help from the parameters dialog does not take the input"; return 1; }
  close_window "$help" "the help from the parameters dialog" || return 1
  # In the first run the user drags it by its title over the menu titles
  # once the help has been seen.
  if [ "$run" = 1 ]; then
    frame_of "$w" || { why="the parameters dialog is gone"; return 1; }
    move_window "$w" "the parameters dialog" $((T_L + 40 - FX)) $((T_T + 4 - FY)) || return 1
    left_at[parameters]="$MX $MY"
    frame_of "$w" && covers_titles ||
      { why="the parameters dialog dragged to $FX,$FY does not cover the menu titles ($T_L,$T_T to $T_R,$T_B)"; return 1; }
  fi
  close_window "$w" "the parameters dialog" || return 1
  # Opened again in the same run: where it was left.
  opens "the parameters dialog" '^Texture parameters' palette_button 224 || return 1
  expect_at "$W" ${left_at[parameters]} "the parameters dialog opened again" || return 1
  close_window "$W" "the parameters dialog" || return 1

  # The variations window, from the palette.
  opens "the variations window" '^Variations' palette_button 193 || return 1
  w=$W
  check_window "$w" "$palette" "the variations window" || return 1
  moved_or_back "$run" "$w" variations "the variations window" || return 1
  close_window "$w" "the variations window" || return 1

  # The filter gallery from the Effects menu (Blur, Gaussian Blur); F1 in it.
  opens "the filter gallery" '^Effects Parameters' menu_keys alt+c b g || return 1
  w=$W
  check_window "$w" "$main" "the filter gallery" || return 1
  opens "help from the filter gallery" 'Help File' keys_to "$w" F1 || return 1
  help=$W
  check_window "$help" "$w" "help from the filter gallery" || return 1
  close_window "$help" "the help from the filter gallery" || return 1
  moved_or_back "$run" "$w" gallery "the filter gallery" || return 1
  close_window "$w" "the filter gallery" || return 1

  # The filter gallery with its stages, from a stage list of the palette
  # (found by the palette's search: Enter in its box).
  palette_button 320 || return 1
  xdotool key ctrl+a
  xdotool type Crystal
  xdotool key Return
  opens "the filter gallery with stages" '^Effects Parameters' first_tool_parameters || return 1
  check_window "$W" "$palette" "the filter gallery with stages" || return 1
  # The same window as the plain gallery, wider: where it lies now (kept on
  # a small screen) is where it was left.
  [ "$run" = 2 ] || { frame_of "$W" && left_at[gallery]="$CX $CY"; } || return 1
  close_window "$W" "the filter gallery with stages" || return 1

  # Help from the main window.
  opens "help from the main window" 'Help File' keys_to "$main" F1 || return 1
  check_window "$W" "$main" "help from the main window" || return 1
  close_window "$W" "the help from the main window" || return 1

  # Each tool dialog of the Image menu, by its keys: a letter that several
  # items share is pressed again to reach the next one, then Enter; an item
  # whose letter a disabled item shares (Crop, Colors Change) or that shares
  # it with a submenu (Flip, Modify Fill Color) is reached from its neighbour.
  local item keys
  for item in "Resize Image:s s Return" "Expand Canvas:e Return" "Levels:l" "Curves:v" "Color Balance:b" \
    "Adjust Colors:a" "Colors Change:r Up Return" "Replace Colors:r Return" "Modify Fill Color:e e Up Return" \
    "Equalize Brightness:e e Return" "Flare FX:x" "Resynthesizer:r r Return" "Scrolling:s Return" \
    "Spread:e e e Return" "Make Seamless:m" "Deformation:d" "Image Warping:i" "Transforming Perspective:p" \
    "Spherize:h" "3D Preview:Up Return"; do
    read -ra keys <<<"${item#*:}"
    opens "${item%%:*}" "^${item%%:*}" menu_keys alt+i "${keys[@]}" || return 1
    check_window "$W" "$main" "${item%%:*}" || return 1
    close_window "$W" "${item%%:*}" || return 1
  done

  # The Layers Palette: moved by the user in the first run, back there after
  # the restart.
  find_window '^Layers Palette' || { why="the Layers Palette is not shown"; return 1; }
  w=$FOUND
  check_window "$w" "$main" "the Layers Palette" || return 1
  moved_or_back "$run" "$w" layers "the Layers Palette" || return 1

  # "Optimize Image File" from Options... of the Save As dialog (the JPEG
  # type chosen in its list). In the first run the user puts it low on the
  # screen and expands it by its preview button: it stays wholly on the
  # screen as it grows, and is closed so. After the restart it comes back at
  # that size, wholly on the screen.
  local save optimize
  opens "Optimize Image File" '^Optimize Image File' optimize_from_save_as || return 1
  save=$SAVE_AS optimize=$W
  check_window "$optimize" "$save" "Optimize Image File" || return 1
  if [ "$run" = 1 ]; then
    frame_of "$optimize" || return 1
    move_window "$optimize" "Optimize Image File" 10 $((screen_h - 30 - FY - FH)) || return 1
    frame_of "$optimize" || return 1
    local collapsed=$FH
    xdotool mousemove $((CX + CW - 52)) $((CY + CH - 23)) click 1
    expanded() { frame_of "$optimize" && [ "$FH" -gt $((collapsed + 50)) ]; }
    wait_until 10 expanded || { why="Optimize Image File did not expand (${FW}x$FH)"; return 1; }
    check_window "$optimize" "$save" "Optimize Image File expanded" || return 1
  fi
  close_window "$optimize" "Optimize Image File" || return 1
  close_window "$save" "the Save As dialog" || return 1

  # The user drags the open palette partly off the screen's bottom right
  # corner: rolled up and unrolled there it is wholly on the screen, and so
  # is the organizer opened from it. (After the restart the palette starts
  # there.)
  if [ "$run" = 1 ]; then
    open_palette || return 1
    # (Past the corner by 145 and 60 pixels: the window system moves it by
    # the mouse's way from the second point.)
    xdotool mousemove $((X + 150)) $((Y + 12)) sleep 0.2 mousedown 1 sleep 0.2 mousemove $((X + 165)) $((Y + 30)) \
      sleep 0.2 mousemove $((screen_w - WIDTH + 310)) $((screen_h - HEIGHT + 90)) sleep 0.2 mouseup 1
    dragged() {
      eval "$(xdotool getwindowgeometry --shell "$palette")"
      [ $((X + WIDTH)) -ge "$screen_w" ] && [ $((Y + HEIGHT)) -ge "$screen_h" ]
    }
    wait_until 10 dragged || { why="the palette could not be dragged to the screen's corner"; return 1; }
    keys_to "$main" Escape || { why="the main window could not be brought forward"; return 1; }
    rolled() { eval "$(xdotool getwindowgeometry --shell "$palette")"; [ "$HEIGHT" -lt 50 ]; }
    wait_until 10 rolled || { why="the palette did not roll up at the screen's corner"; return 1; }
    open_palette || return 1
    check_window "$palette" "$main" "the palette unrolled at the screen's corner" || return 1
    opens "the organizer" '^ToolPalette Organizer' palette_button 263 || return 1
    check_window "$W" "$palette" "the organizer from the palette at the screen's corner" || return 1
    close_window "$W" "the organizer" || return 1
  fi
}

# ---------------------------------------------------------------- typed values

# A box of a window, at its place in the window's client area: clicked, its
# text selected, and a value typed key by key at a human pace. (For the
# boxes the keyboard never reaches by itself: the tool bar's, free
# transform's and the text size's.)
type_in_box() {  # type_in_box <window> <x> <y> <text>
  frame_of "$1" || return 1
  xdotool mousemove $((CX + $2)) $((CY + $3)) click 1 key ctrl+a
  xdotool type --delay 130 -- "$4"
}
# A value typed as a user types at once into the box that has the keyboard:
# the window has it (the user sees it come forward), the keys that take the
# keyboard to the box are pressed (none for the box that has it as its
# window opens, Tab for the next one), then the value, key by key at a
# human pace: no click, no Ctrl+A.
type_at_once() {  # type_at_once <window> <keys or -> <text>
  wait_until 10 is_active "$1" || { why="the window does not have the keyboard"; return 1; }
  if [ "$2" != - ]; then
    local keys
    read -ra keys <<<"$2"
    xdotool key --delay 130 "${keys[@]}"
  fi
  xdotool type --delay 130 -- "$3"
}
# What a box shows, read as a user copies it (a click in it, Ctrl+A,
# Ctrl+C): TEXT. The clipboard holds a mark first, so that a copy that did
# not happen is told apart from an empty box.
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }
box_text() {  # box_text <window> <x> <y>
  local mark="(nothing was copied)" holder
  TEXT=""
  frame_of "$1" || return 1
  printf '%s' "$mark" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  holder=$!
  marked() { [ "$(clipboard)" = "$mark" ]; }
  # (The clipboard's holder is a program of the test, which a busy machine
  # is slow to start: its wait is the test's own, as long as the copy's.)
  wait_until 20 marked || { kill "$holder" 2>/dev/null; why="the clipboard could not be marked"; return 1; }
  xdotool mousemove $((CX + $2)) $((CY + $3)) click 1 key ctrl+a ctrl+c
  copied() { TEXT=$(clipboard) && [ "$TEXT" != "$mark" ]; }
  # (Given while a preview runs, the click and keys wait for its end, which
  # a busy machine takes a while to reach: they are given once, and waited
  # for.)
  wait_until 20 copied
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  [ "$TEXT" != "$mark" ]
}
# A value typed into a box and confirmed (Tab or Enter): the box then shows
# what the program took. The keys are those that take the keyboard to the
# box ("click" for a click and Ctrl+A).
typed_value() {  # typed_value <window> <what> <x,y> <keys> <typed> <confirm> <shown>
  local win=$1 x=${3%,*} y=${3#*,} want=$7
  if [ "$4" = click ]; then
    type_in_box "$win" "$x" "$y" "$5" || { why="$2 is gone"; return 1; }
  else
    type_at_once "$win" "$4" "$5" || { why="$2: $why"; return 1; }
  fi
  xdotool key "$6"
  took() { box_text "$win" "$x" "$y" && [ "$TEXT" = "$want" ]; }
  wait_until 5 took || {
    local rest="busy"
    program_idle && rest="at rest"
    why="$2: \"$5\" typed and $6 shows \"$TEXT\", not \"$7\" (the program $rest)"
    return 1
  }
}

# The windows' number boxes, each given a value typed at a human pace
# through the window system right after its window opened, into the box
# that has the keyboard (its first box, with no Tab) or the next ones,
# reached by Tab, and confirmed as a user confirms it; the box must show the
# value the program took. Every window opens twice in the run: the first
# time the values lie in the boxes' ranges; the second time (the keyboard
# was taken on to another control by Tab before the window was closed) they
# lie past them and each box must show the end of its range.
# The places are those of the boxes in the window's client area; a row's
# keys reach its box from the box of the row before in the same window,
# where the keyboard is once its value has been read back (from where the
# keyboard is as the window opens for the window's first row). A row shown "(gone)" is confirmed by the key that ends the window
# (Enter, Generate); one shown "(as listed)" is a drop-down list, which
# shows what it showed before the keys were typed into it. (A radio button
# the user chose keeps the keyboard's place in its group when the window
# opens again on another choice: the texture parameters window's "Set :"
# is then reached by Tab alone and chosen by space.)
typed_first=(
  # window | how it opens | box | keys to it | typed | confirm | shown
  "Scrolling|image s Return|115,51|-|33|Tab|33"
  "Resize Image|image s s Return|100,132|-|150|Tab|150"
  "Expand Canvas|image e Return|103,132|-|25|Tab|25"
  "Levels|image l|35,275|-|40|Tab|40"
  "Levels|image l|228,275|Tab|0.5|Tab|0.50"
  "Levels|image l|432,275|Tab|200|Tab|200"
  "Levels|image l|35,359|Tab|20|Tab|20"
  "Levels|image l|432,359|Tab|230|Tab|230"
  "Color Balance|image b|131,51|-|45|Tab|+45"
  "Color Balance|image b|201,51|Tab|30|Tab|+30"
  "Color Balance|image b|271,51|Tab|-60|Tab|-60"
  "Flare FX|image x|114,22|-|77|Tab|77"
  "Resynthesizer|image r r Return|292,239|-|0.35|Return|(gone)"
  "Spread|image e e e Return|170,50|-|12|Tab|12"
  "Spherize|image h|126,497|-|64|Tab|64"
  "New Image|new|125,51|-|321|Tab|321"
  "Select Color|colour|480,255|Tab Tab Tab|200|Tab|200"
  "Optimize Image File|optimize|90,57|-|55|Tab|55"
  "Randomize Gradient|gradient|205,51|-|4|Tab|4"
  "Randomize Gradient|gradient|205,81|Tab|9|Tab|9"
  "Texture parameters|parameters|341,204|-|45|Tab|45"
  "Texture parameters|parameters|285,262|Tab Right space Tab|45|Tab|45"
  "Texture parameters|parameters|285,332|Tab Right space Tab|150|Tab|150"
  "Text Parameters|text|358,57|click|7|Tab|7"
  "Text Parameters|text|358,57|click|48|Tab|48"
)
typed_again=(
  "Scrolling|image s Return|115,51|-|5000|Tab|1600"
  "Resize Image|image s s Return|100,132|-|30000|Tab|15000"
  "Expand Canvas|image e Return|103,132|-|5000|Tab|1000"
  "Levels|image l|35,275|-|300|Tab|255"
  "Levels|image l|228,275|Tab|999|Tab|10.00"
  "Levels|image l|432,275|Tab|300|Tab|255"
  "Levels|image l|35,359|Tab|300|Tab|255"
  "Levels|image l|432,359|Tab|999|Tab|255"
  "Color Balance|image b|131,51|-|250|Tab|+100"
  "Color Balance|image b|201,51|Tab|999|Tab|+100"
  "Color Balance|image b|271,51|Tab|-150|Tab|-100"
  "Flare FX|image x|114,22|-|2000|Tab|1000"
  "Resynthesizer|image r r Return|292,239|-|5|Tab|1.00"
  "Resynthesizer|image r r Return|232,50|shift+Tab shift+Tab shift+Tab shift+Tab|0.5|Tab|(as listed)"
  "Spread|image e e e Return|170,50|-|500|Tab|100"
  "Spherize|image h|126,497|-|2000|Tab|1600"
  "New Image|new|125,51|-|30000|Tab|15000"
  "Select Color|colour|480,255|Tab Tab Tab|999|Tab|255"
  "Optimize Image File|optimize|90,57|-|150|Tab|100"
  "Randomize Gradient|gradient|205,51|-|40|Tab|20"
  "Randomize Gradient|gradient|205,81|Tab|99|Tab|30"
  "Texture parameters|parameters|341,204|-|1500|Tab|1000"
  "Texture parameters|parameters|285,262|Tab space Tab|400|Tab|360"
  "Texture parameters|parameters|285,332|Tab space Tab|250|Tab|200"
  "Text Parameters|text|358,57|click|12|Tab|12"
)
# The list's look where it lies in the window's client area (x,y its middle).
list_look() {  # list_look <window> <x,y>
  frame_of "$1" || return 1
  screen_digest "180x16+$((CX + ${2%,*} - 90))+$((CY + ${2#*,} - 8))"
}
# New Image opened from the main window, with the keyboard: opened.
new_image_with_keyboard() {
  opens "New Image" '^New Image' keys_to "$main" ctrl+n || return 1
  opened=$W
  wait_until 10 is_active "$opened" || { why="New Image does not have the keyboard"; return 1; }
}
# Colors Change opened, the pop-up menu of its gradient shown: opened.
gradient_menu() {
  opens "Colors Change" '^Colors Change$' menu_keys alt+i Home r Up Return || return 1
  opened=$W
  click_in "$opened" 170 62 3 || return 1
  wait_until 5 menu_shown || { why="the gradient's pop-up menu did not open"; return 1; }
}
typed_values() {  # typed_values <pass: 1 or 2>
  local pass=$1 row what opener at keys typed confirm shown w="" opened="" rows
  # The tool bar's zoom box (the keyboard reaches it by a click only):
  # letters never arrive, Enter applies the rest.
  frame_of "$main" || return 1
  if [ "$pass" = 1 ]; then
    rows=("${typed_first[@]}")
    typed_value "$main" "the zoom box" 431,46 click 5a0 Return "50 %" || return 1
    # A 200 x 100 picture at 50 %: about a quarter of its pixels show.
    local n
    halved() { n=$(colour_count "$magenta") && [ "$n" -gt 3000 ] && [ "$n" -lt 8000 ]; }
    wait_until 10 halved || { why="the picture shows $n pixels at the zoom typed, not about 5000"; return 1; }
  else
    rows=("${typed_again[@]}")
  fi

  # A window of the table ends (Esc, as Cancel) with the window it was
  # opened from, unless a row ended it.
  close_opened() {
    if [ -n "$w" ] && mapped "$w"; then
      # The user takes the keyboard on (the value read back left it in its
      # box) before the window ends: the next opening does not start there.
      [ "$pass" = 2 ] || keys_to "$w" Tab || { why="$last does not have the keyboard"; return 1; }
      close_typed_window "$w" "$last" || return 1
    fi
    [ -z "$opened" ] || close_typed_window "$opened" "the window $last was opened from" || return 1
    opened=""
  }
  local last="" open_keys before
  for row in "${rows[@]}"; do
    IFS='|' read -r what opener at keys typed confirm shown <<<"$row"
    if [ "$what" != "$last" ] || ! mapped "$w"; then
      [ -z "$last" ] || close_opened || return 1
      case $opener in
        image*)
          read -ra open_keys <<<"${opener#image }"
          opens "$what" "^$what" menu_keys alt+i "${open_keys[@]}" || return 1
          ;;
        new) opens "$what" "^$what" keys_to "$main" ctrl+n || return 1 ;;
        colour)
          # "Select" of New Image, by its key.
          new_image_with_keyboard || return 1
          opens "$what" "^$what" xdotool key alt+s || return 1
          ;;
        optimize)
          opens "$what" "^$what" optimize_from_save_as || return 1
          opened=$SAVE_AS
          ;;
        gradient)
          # "Randomize" of the gradient's pop-up menu in Colors Change.
          gradient_menu || return 1
          opens "$what" "^$what" xdotool key Up Return || return 1
          ;;
        parameters)
          palette_button 320 || return 1
          xdotool key ctrl+a
          xdotool type --delay 60 "Falling Leaves"
          xdotool key Return
          first_tool || return 1
          opens "$what" "^$what" palette_button 224 || return 1
          ;;
        text)
          frame_of "$main" || return 1
          opens "$what" "^$what" xdotool mousemove $((CX + 330)) $((CY + 45)) click 1 || return 1
          ;;
      esac
      w=$W last=$what
    fi
    case $shown in
      "(gone)")
        # The key ends the window: its command ran with the value typed.
        type_at_once "$w" "$keys" "$typed" || { why="$what: $why"; return 1; }
        xdotool key "$confirm"
        wait_until 30 gone "$w" || { why="$what: \"$typed\" typed and $confirm left the window up"; return 1; }
        ;;
      "(as listed)")
        wait_until 10 is_active "$w" || { why="$what does not have the keyboard"; return 1; }
        local k
        read -ra k <<<"$keys"
        xdotool key --delay 130 "${k[@]}"
        # Looked at once the list shows the keyboard (two looks alike).
        local look=""
        settled_look() {
          local now
          now=$(list_look "$w" "$at") || return 1
          [ "$now" = "$look" ] && return 0
          look=$now
          return 1
        }
        wait_until 5 settled_look || { why="$what: its list does not come to rest"; return 1; }
        before=$look
        xdotool type --delay 130 -- "$typed"
        xdotool key "$confirm"
        # Back on the list, as it was when the keys were typed into it.
        xdotool key shift+Tab
        as_listed() { [ "$(list_look "$w" "$at")" = "$before" ]; }
        wait_until 5 as_listed || { why="$what: its list shows another text after \"$typed\" was typed into it"; return 1; }
        ;;
      *) typed_value "$w" "$what" "$at" "$keys" "$typed" "$confirm" "$shown" || return 1 ;;
    esac
  done
  close_opened || return 1

  # Free transform's boxes lie in a tool bar of the main window, below the
  # other (the menu bar is away meanwhile); the keyboard reaches them by a
  # click only. Its angle confirmed by Enter turns the copy by the angle
  # typed (a right angle turns the 200 x 100 picture upright).
  menu_keys alt+i t || { why="the Image menu did not open"; return 1; }
  transforming() { frame_of "$main" && [ "$(pixel $((CX + 80)) $((CY + 67)))" = "#FFFFFF" ]; }
  wait_until 10 transforming || { why="Free Transform showed no boxes"; return 1; }
  if [ "$pass" = 1 ]; then
    typed_value "$main" "Free Transform's angle" 80,67 click 15 Return 15 || return 1
    typed_value "$main" "Free Transform's skew" 250,67 click 15 Tab 15 || return 1
    typed_value "$main" "Free Transform's angle" 80,67 click 30 Tab 30 || return 1
  else
    # Past a half turn: the same angle the other way.
    typed_value "$main" "Free Transform's angle" 80,67 click 200 Return -160 || return 1
  fi
  # Its cancel button ends it.
  xdotool mousemove $((CX + 518)) $((CY + 67)) click 1
  wait_until 10 eval '! transforming' || { why="Free Transform's cancel did not end it"; return 1; }
}
# Keys typed right after the command that opens a window, before the window
# shows (its opening work on a large picture takes a while: an undo point, a
# first preview), as a user types at once: they land in the box that has
# the window's keyboard as it opens, its first value box, read back as a
# user copies it (Ctrl+A, Ctrl+C, no click). One row for each window with a
# value box; the command is the last key or click of its opening.
typed_right_after=(
  # window | how it opens | typed
  "Scrolling|image s Return|33"
  "Resize Image|image s s Return|150"
  "Expand Canvas|image e Return|25"
  "Levels|image l|40"
  "Color Balance|image b|45"
  "Flare FX|image x|77"
  "Resynthesizer|image r r Return|0.35"
  "Spread|image e e e Return|12"
  "Spherize|image h|64"
  "New Image|new|321"
  "Select Color|colour|200"
  "Optimize Image File|optimize|55"
  "Randomize Gradient|gradient|4"
  "Texture parameters|parameters|45"
  "Text Parameters|text|40"
)
# The text of the box that has the keyboard, copied as a user copies it:
# TEXT. (Given while a preview runs, the keys wait for its end.)
keyboard_box_text() {
  local mark="(nothing was copied)" holder
  TEXT=""
  printf '%s' "$mark" | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
  holder=$!
  marked() { [ "$(clipboard)" = "$mark" ]; }
  # (The clipboard's holder is a program of the test, which a busy machine
  # is slow to start: its wait is the test's own, as long as the copy's.)
  wait_until 20 marked || { kill "$holder" 2>/dev/null; why="the clipboard could not be marked"; return 1; }
  xdotool key ctrl+a ctrl+c
  copied() { TEXT=$(clipboard) && [ "$TEXT" != "$mark" ]; }
  wait_until 20 copied
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  [ "$TEXT" != "$mark" ]
}
typed_right_after_values() {
  local large="$work/typed-large.png" handing row what opener typed before w opened faults="" keys
  # A large picture, handed over by a second start as a user opens a file.
  picture "$large" 1600x1200 "$cyan"
  start_program "$home" "$large"
  handing=$pid
  wait_until 20 ended "$handing" || { why="the second start with the large picture did not end"; return 1; }
  wait "$handing"
  wait_until 30 shows_colour "$cyan" || { why="the large picture handed over is not shown"; return 1; }
  expected_recent=$large
  for row in "${typed_right_after[@]}"; do
    IFS='|' read -r what opener typed <<<"$row"
    # (QTX_PROCESS_ROWS: only the rows that match it.)
    [[ -z ${QTX_PROCESS_ROWS:-} || $row =~ $QTX_PROCESS_ROWS ]] || continue
    wait_until 30 program_idle || { why="the program does not come to rest before $what"; return 1; }
    opened=""
    # What comes before the command: the window it is given in, the tool
    # chosen.
    case $opener in
      colour) new_image_with_keyboard || return 1 ;;
      optimize)
        save_as_jpeg || return 1
        opened=$SAVE_AS
        ;;
      gradient) gradient_menu || return 1 ;;
      parameters)
        palette_search "Falling Leaves" || return 1
        first_tool || return 1
        wait_until 30 program_idle
        open_palette || return 1
        ;;
    esac
    before=$(client_ids)
    # The command, and at once the value.
    case $opener in
      image*)
        read -ra keys <<<"${opener#image }"
        menu_keys alt+i "${keys[@]}" || { why="the Image menu did not open"; return 1; }
        ;;
      new) keys_to "$main" ctrl+n || return 1 ;;
      colour) xdotool key alt+s ;;
      optimize) frame_of "$opened" && xdotool mousemove $((CX + CW - 228)) $((CY + CH - 23)) click 1 ;;
      gradient) xdotool key Up Return ;;
      parameters) xdotool mousemove $((X + 224)) $((Y + 49)) click 1 ;;
      text)
        frame_of "$main" || return 1
        xdotool mousemove $((CX + 330)) $((CY + 45)) click 1
        ;;
    esac
    xdotool type --delay 130 -- "$typed"
    wait_until 30 new_window_since "$before" "^$what" || { why="$what did not open"; return 1; }
    w=$W
    wait_until 10 is_active "$w" || { why="$what does not have the keyboard"; return 1; }
    if ! keyboard_box_text; then
      faults+="${faults:+; }$what: nothing was copied from the box with its keyboard"
    elif [ "$TEXT" != "$typed" ]; then
      faults+="${faults:+; }$what shows \"$TEXT\""
    fi
    close_typed_window "$w" "$what" || return 1
    [ -z "$opened" ] || close_typed_window "$opened" "the window $what was opened from" || return 1
  done
  [ -z "$faults" ] || { why="keys typed right after the command that opens a window, not in its first box: $faults"; return 1; }
}
# A window of the typed values closed by Esc, as Cancel.
close_typed_window() {  # close_typed_window <window> <what>
  keys_to "$1" Escape
  wait_until 10 gone "$1" || { why="Esc did not close $2"; return 1; }
}

# ---------------------------------------------------------------- closed four ways

# The closing case: each tool window, after a change, is closed by its
# Cancel button, by Esc, by Alt+F4 and by the close box of its frame, in
# turn; each time the picture is as it was before the window opened. The
# picture is a textured layer over the picture of the command line; its
# inner part (away from the selection's frame and handles) is compared on
# the screen. The layers and their records are compared once, through two
# copies saved as .qtx by the Save As dialog before and after the table.

# A click in a window's client area (of the left button unless told);
# negative numbers count from its right or bottom edge.
click_in() {  # click_in <window> <x> <y> [<button>]
  frame_of "$1" || return 1
  local x=$2 y=$3
  [ "$x" -ge 0 ] || x=$((CW + x))
  [ "$y" -ge 0 ] || y=$((CH + y))
  xdotool mousemove $((CX + x)) $((CY + y)) click "${4:-1}"
}
# The close box at the right end of the frame's title bar.
click_close_box() {
  frame_of "$1" || return 1
  xdotool mousemove $((FX + FW - 12)) $(((FY + CY) / 2)) click 1
}
# A digest of the pixels of a part of the screen (cut as it is taken).
screen_digest() { "$probe" digest "$1"; }
picture_as_before() { [ "$(screen_digest "$inner")" = "$picture_before" ]; }
# The picture and its surroundings (a tool window that takes the menu bar
# away moves it up): the same in two looks in a row, then changed.
around_steady() {
  local d
  d=$(screen_digest "$around")
  [ "$d" = "$around_last" ] && return 0
  around_last=$d
  return 1
}
around_changed() { [ "$(screen_digest "$around")" != "$around_last" ]; }
# A question of the main window (titled as it is): QUESTION.
question_shown() {
  local w
  for w in $(visible '^Pattern Loom$'); do [ "$w" != "$main" ] && QUESTION=$w && return 0; done
  return 1
}
no_question() { ! question_shown; }
# Saved as a .qtx file through the Save As dialog: its file name box has the
# keyboard, the name typed there with its extension chooses the format.
save_qtx() {  # save_qtx <file>
  opens "the Save As dialog" '^Save As' menu_keys alt+f a || return 1
  local dialog=$W
  wait_until 10 is_active "$dialog" || { why="the Save As dialog does not have the keyboard"; return 1; }
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Return
  wait_until 20 gone "$dialog" || { why="the Save As dialog did not close for $1"; return 1; }
  wait_until 20 test -s "$1" || { why="nothing was saved as $1"; return 1; }
}

# The text window: a text typed, bold, textured, then a tool of the palette
# double-clicked textures it (a texture generated into the layer).
text_change() {
  xdotool type --delay 40 "Game Texture"
  click_in "$W" 33 84
  click_in "$W" 164 23
  click_in "$W" 28 54
  open_palette || return 1
  xdotool mousemove $((X + 268)) $((Y + 139)) click --repeat 2 --delay 80 1
  # The user waits for the texture to be made, and a click on the main
  # window rolls the palette up again.
  wait_until 30 program_idle
  keys_to "$main" Escape || return 1
  local palette
  palette=$(visible '^Tool Palette' | head -1)
  rolled_up() { eval "$(xdotool getwindowgeometry --shell "$palette")"; [ "$HEIGHT" -lt 50 ]; }
  wait_until 10 rolled_up
}
# A click in a window that draws its pictures as it opens (Esc meanwhile
# stops that work), once they are drawn.
settled_click() {  # settled_click <window> <x> <y>
  wait_until 30 program_idle || return 1
  click_in "$@"
}
# A menu of a window's menu bar opened by its key, then an item's key.
menu_in() {  # menu_in <window> <the menu's key> <the item's key>
  keys_to "$1" "$2" || return 1
  wait_until 5 menu_shown || return 1
  xdotool key "$3"
}
# Another item of a window's list box: a click opens its list, a key moves
# there, Return takes it.
pick_in_list() {  # pick_in_list <window> <x> <y> <key>
  click_in "$1" "$2" "$3" || { why="the window is not found"; return 1; }
  # (Where the click went and where the window lay then, for the report.)
  local at="$((CX + $2)),$((CY + $3))" client="$CX,$CY"
  if ! wait_until 5 list_shown; then
    frame_of "$1"
    why="no list dropped from the box clicked at $at, the window's client area at $client then, at $CX,$CY now; $(what_shows)"
    return 1
  fi
  xdotool key "$4" Return
}
# Free transform, from the main window's Image menu: its angle typed in
# its tool bar.
transform_change() {
  xdotool key alt+a
  xdotool type 30
  xdotool key Tab
}

# After Optimize Image File closed: opened again, its quality is the one it
# had before (90); then it and the Save As dialog are closed.
optimize_as_before() {
  frame_of "$SAVE_AS" || { why="the Save As dialog is gone"; return 1; }
  opens "Optimize Image File" '^Optimize Image File' \
    xdotool mousemove $((CX + CW - 228)) $((CY + CH - 23)) click 1 || return 1
  local optimize=$W
  quality_back() { box_text "$optimize" 90 57 && [ "$TEXT" = 90 ]; }
  wait_until 5 quality_back || { why="the quality is $TEXT after the close, not 90 as before"; return 1; }
  close_typed_window "$optimize" "Optimize Image File" || return 1
  close_typed_window "$SAVE_AS" "the Save As dialog"
}

# Each window: what it is | its title (- for free transform, which works in
# the main window, Cancel the last button of its tool bar) | the command
# that opens it | the change | 1 when the picture shows the change while
# the window is open | its Cancel button (x y in its client area; or the
# command that does what Cancel does) | what else must be as before once
# it has closed (a command; none when empty).
closing_rows=(
  "the text window|^Text Parameters|menu_keys alt+l e|text_change|1|359 307"
  "free transform|-|menu_keys alt+i Home t|transform_change|1|518 67"
  "Resize Image|^Resize Image$|menu_keys alt+i Home Return|xdotool type 99|0|-52 -23"
  "Expand Canvas|^Expand Canvas$|menu_keys alt+i Home e Return|xdotool type 9|0|-52 -23"
  "New Image|^New Image$|keys_to \$main ctrl+n|xdotool type 321|0|-52 -23"
  "Change Layer Name|^Change Layer Name$|menu_keys alt+l c|xdotool type Renamed|0|-48 -23"
  "the mask editor|^Edit Layer Mask|menu_keys alt+l m|click_in \$W 80 296 && click_in \$W 100 140|0|-53 -23"
  "Optimize Image File|^Optimize Image File$|optimize_from_save_as|click_in \$W 90 57 && xdotool key ctrl+a && xdotool type 55|0|273 49|optimize_as_before"
  "Levels|^Levels$|menu_keys alt+i Home l|click_in \$W 529 115|1|529 49"
  "Curves|^Curves$|menu_keys alt+i Home v|click_in \$W 100 150|1|-69 -27"
  "Color Balance|^Color Balance$|menu_keys alt+i Home b|click_in \$W 255 76|1|378 49"
  "Adjust Colors|^Adjust Colors$|menu_keys alt+i Home a|click_in \$W 269 79|1|-51 -20"
  "Colors Change|^Colors Change$|menu_keys alt+i Home r Up Return|pick_in_list \$W 173 36 Down|1|-57 -20"
  "Replace Colors|^Replace Colors$|menu_keys alt+i Home r Return|click_in \$W 260 103|0|-42 -23"
  "Modify Fill Color|^Modify Fill Color$|menu_keys alt+i Home e e Up Return|click_in \$W 17 58|0|-53 -19"
  "Equalize Brightness|^Equalize Brightness$|menu_keys alt+i Home e e Return|click_in \$W 240 43|1|-42 -23"
  "Flare FX|^Flare FX$|menu_keys alt+i Home x|click_in \$W 115 24 && xdotool key Page_Up|1|-53 -21"
  "Resynthesizer|^Resynthesizer$|menu_keys alt+i Home r r Return|click_in \$W 29 120|0|-53 -21"
  "Scrolling|^Scrolling$|menu_keys alt+i Home s Return|click_in \$W 120 55 && xdotool key Page_Up|1|-52 -38"
  "Spread|^Spread$|menu_keys alt+i Home e e e Return|click_in \$W 173 55 && xdotool key Up|1|-42 -38"
  "Make Seamless|^Make Seamless$|menu_keys alt+i Home m|click_in \$W 275 46|1|332 52"
  "Deformation|^Deformation$|menu_keys alt+i Home d|click_in \$W 200 42|1|285 48"
  "Image Warping|^Image Warping$|menu_keys alt+i Home i|click_in \$W 719 150|0|-57 -28"
  "Transforming Perspective|^Transforming Perspective$|menu_keys alt+i Home p|click_in \$W 293 503|0|-190 -17"
  "Spherize|^Spherize$|menu_keys alt+i Home h|xdotool type 50|0|-89 -20"
  "3D Preview|^3D Preview$|menu_keys alt+i Home Up Return|pick_in_list \$W 245 41 Down|0|-53 -23"
  "the filter gallery|^Effects Parameters$|menu_keys alt+c b g|click_in \$W 520 70|1|-44 -23"
  "the parameters dialog|^Texture parameters|palette_button 224|settled_click \$W 200 314|0|499 240"
  "the variations window|^Variations$|palette_button 193|settled_click \$W 49 48|0|-62 -15"
  "the organizer|^ToolPalette Organizer$|palette_button 263|click_in \$W 75 28|0|menu_in \$W alt+f c"
)

# One window closed one way after its change; `why` says what went wrong.
close_one() {  # close_one <row> <way>
  local what title open change shows cancel after
  IFS='|' read -r what title open change shows cancel after <<<"$1"
  local way=$2 at="$what closed by $2"
  if [ "$title" = - ]; then
    eval "$open" || { why="$what did not start"; return 1; }
    W=$main
  else
    opens "$what" "$title" eval "$open" || return 1
    wait_until 10 is_active "$W" || { why="$what does not have the keyboard"; return 1; }
  fi
  around_last=""
  [ "$shows" = 0 ] || wait_until 10 around_steady || { why="$what: the picture does not settle"; return 1; }
  eval "$change" || { why="$what: the change could not be made (${why:-})"; return 1; }
  if [ "$shows" = 1 ]; then
    wait_until 20 around_changed || { why="$what: the picture does not show the change"; return 1; }
  fi
  case $way in
    # Its Cancel button, or the command that does what Cancel does.
    Cancel) if [[ $cancel == [a-z]* ]]; then eval "$cancel"; else click_in "$W" $cancel; fi ;;
    Esc) keys_to "$W" Escape ;;
    alt+F4) keys_to "$W" alt+F4 ;;
    frame) click_close_box "$W" ;;
  esac
  if [ "$title" = - ]; then
    # The main window's close asks about the changed picture first: Cancel.
    if [ "$way" = alt+F4 ] || [ "$way" = frame ]; then
      wait_until 10 question_shown || { why="$at: no save question"; return 1; }
      keys_to "$QUESTION" Escape
      wait_until 10 no_question || { why="$at: the save question stays"; return 1; }
    fi
  else
    wait_until 10 gone "$W" || { why="$at: the window stays"; return 1; }
  fi
  wait_until 10 picture_as_before || { why="$at: the picture is not as it was before the window opened"; return 1; }
  [ -z "$after" ] || eval "$after" || { why="$at: $why"; return 1; }
}

# The right end of the main window's status bar, where its progress bar
# lies, kept while no run goes on (BAR); the bar is empty again once it
# looks as it did then: the run has ended. (A texture shows before the end
# of its generation, whose last phase input still stops.)
keep_bar() {
  frame_of "$main" || return 1
  BAR="160x26+$((CX + CW - 170))+$((CY + CH - 26))"
  "$probe" save "$BAR" "$work/bar.pixels"
}
bar_empty() {
  local differ
  differ=$("$probe" differ "$BAR" "$work/bar.pixels") || return 1
  [ "$differ" -lt 20 ]
}

closing_table() {
  local before_file="$work/closing/before.qtx" after_file="$work/closing/after.qtx"
  # The picture's place (the magenta area of the screen's left half, where
  # documents open: the layer palette's thumbnail lies right), then a
  # texture of the palette generated into a layer over it.
  local box
  box=$("$import" -silent -window root png:- 2>/dev/null |
    "$convert" png:- -alpha off -crop $((screen_w / 2))x$screen_h+0+0 +repage -fill black +opaque "$magenta" \
      -format '%@' info:)
  local PW=${box%%x*} rest=${box#*x}
  local PH=${rest%%+*} PX PY
  rest=${rest#*+}
  PX=${rest%%+*} PY=${rest#*+}
  # The inner part, away from the selection's frame and handles.
  inner="$((PW - 12))x$((PH - 12))+$((PX + 6))+$((PY + 6))"
  around="$((PW + 8))x$((PH + 88))+$((PX - 4))+$((PY - 44))"
  # (A double click the palette did not take yet, the program sitting idle,
  # is given again, as a user would.)
  covered() { ! shows_colour "$magenta"; }
  local again=0
  keep_bar || { why="the main window's status bar is not found"; return 1; }
  until open_palette && xdotool mousemove $((X + 188)) $((Y + 139)) click --repeat 2 --delay 80 1 &&
    wait_until 60 covered && wait_until 60 bar_empty; do
    if [ $((again++)) -ge 2 ] || ! program_idle; then
      why="the palette's texture was not generated over the picture"
      return 1
    fi
  done
  keys_to "$main" Escape || { why="the main window could not be brought forward"; return 1; }
  around_last=""
  wait_until 20 around_steady || { why="the picture does not settle"; return 1; }
  picture_before=$(screen_digest "$inner")
  save_qtx "$before_file" || return 1

  local row way
  for row in "${closing_rows[@]}"; do
    # (QTX_PROCESS_ROWS: only the rows that match it.)
    [[ -z ${QTX_PROCESS_ROWS:-} || $row =~ $QTX_PROCESS_ROWS ]] || continue
    for way in Cancel Esc alt+F4 frame; do
      close_one "$row" "$way" || return 1
    done
  done
  save_qtx "$after_file" || return 1
  expected_recent=$after_file
  cmp -s "$before_file" "$after_file" ||
    { why="the layers or their records changed (before.qtx and after.qtx differ)"; return 1; }

  # The program closed while the stage gallery holds an edited stage list
  # (a stage tool found by the palette's search, its gallery opened by
  # "Parameters", a stage deleted as it opens), after a click on the
  # document: the gallery asks first; No there, then Cancel to the picture's
  # question, and the whole program stays as it is. (The close at the end of the case asks
  # both again, answered No: the program ends.)
  palette_button 320 || return 1
  xdotool key ctrl+a
  xdotool type Crystal
  xdotool key Return
  first_tool || return 1
  opens "the filter gallery with stages" '^Effects Parameters' palette_button 224 || return 1
  local gallery=$W
  wait_until 10 is_active "$gallery" || { why="the filter gallery with stages does not have the keyboard"; return 1; }
  # The user deletes the first stage at once, before the gallery's own first
  # run (a moment after it shows) is over: the list stays edited.
  click_in "$gallery" 52 350
  wait_until 30 program_idle || { why="the filter gallery with stages does not come to rest"; return 1; }
  xdotool mousemove $((PX + 20)) $((PY + 30)) click 1
  wait_until 10 is_active "$main" || { why="a click on the document does not bring the main window forward"; return 1; }
  local shown first_question
  shown=$(screen_digest "$around")
  keys_to "$main" alt+F4
  wait_until 10 question_shown || { why="closing the program with an edited stage list asked nothing"; return 1; }
  first_question=$QUESTION
  keys_to "$QUESTION" alt+n
  another_question() { question_shown && [ "$QUESTION" != "$first_question" ]; }
  wait_until 10 another_question ||
    { why="closing the program asked one question only (the stage list's and the picture's)"; return 1; }
  keys_to "$QUESTION" Escape
  wait_until 10 no_question || { why="the question stays after Cancel"; return 1; }
  main_window || { why="the main window went although the close was cancelled"; return 1; }
  mapped "$gallery" || { why="the gallery went although the close was cancelled"; return 1; }
  [ "$(screen_digest "$around")" = "$shown" ] ||
    { why="the document changed although the close was cancelled"; return 1; }
}

# A first start on the screen of this run: the main window, then the open
# palette dragged past each corner of the screen by its caption at a hand's
# pace, as far as a user overshoots (145 and 60 pixels past the edges), and
# the organizer opened from it there; at the last corner the parameters
# dialog of a gradient (the palette's search finds its group).
place_corners() {
  local palette corner pw ph tx ty cx cy
  wait_until 5 on_screen "$main" "the main window" || return 1
  menu_titles || return 1
  find_window '^Tool Palette' || { why="the tool palette is not shown"; return 1; }
  palette=$FOUND
  for corner in "top left" "top right" "bottom left" "bottom right"; do
    open_palette || return 1
    pw=$WIDTH ph=$HEIGHT
    # Where the palette lies in that corner, and how far past it the user
    # drags it.
    case $corner in
      *left) cx=0 tx=-145 ;;
      *right) cx=$((screen_w - pw)) tx=$((screen_w - pw + 145)) ;;
    esac
    case $corner in
      top*) cy=0 ty=-60 ;;
      bottom*) cy=$((screen_h - ph)) ty=$((screen_h - ph + 60)) ;;
    esac
    # The window system moves it by the mouse's way from where its move
    # began (the second point): the mouse goes as far past that point.
    local gx=$((X + 165)) gy=$((Y + 30)) step
    xdotool mousemove $((X + 150)) $((Y + 12)) sleep 0.2 mousedown 1 sleep 0.2 mousemove "$gx" "$gy" sleep 0.2
    for step in 1 2 3 4 5 6; do
      xdotool mousemove $((gx + (tx - X) * step / 6)) $((gy + (ty - Y) * step / 6)) sleep 0.05
    done
    xdotool sleep 0.2 mouseup 1
    in_corner() {
      eval "$(xdotool getwindowgeometry --shell "$palette")"
      [ "$X,$Y" = "$cx,$cy" ] && [ "$WIDTH" = "$pw" ] && [ "$HEIGHT" = "$ph" ]
    }
    wait_until 10 in_corner ||
      { why="the palette dragged past the $corner corner lies at $X,$Y ${WIDTH}x$HEIGHT, not wholly on the screen at $cx,$cy"; return 1; }
    opens "the organizer" '^ToolPalette Organizer' palette_button 263 || return 1
    check_window "$W" "$palette" "the organizer from the palette in the $corner corner" || return 1
    close_window "$W" "the organizer" || return 1
  done
  palette_button 320 || return 1
  xdotool key ctrl+a
  xdotool type "Wood Stripes"
  xdotool key Return
  opens "the parameters dialog of a gradient" '^Texture parameters' first_tool_parameters || return 1
  check_window "$W" "$palette" "the parameters dialog of a gradient" || return 1
  close_window "$W" "the parameters dialog" || return 1
}

# The library case: the program closed as a user closes it and started
# again with a library tool file on its command line.
library_at_start() {
  local qvxl="$work/Sunset_Glow@Nature_FX@Team7.qvxl" dialog="" palette around around_last shown
  local installed="$home/Documents/Corvalin/My Tools/Library/Nature FX/Sunset Glow@Nature FX@Team7.qvx"
  cp "$(dirname "$(readlink -f "$qtx")")/Data/Tools/Effects/Stages/Rippled Glass.qvx" "$qvxl" ||
    { why="no shipped tool file to make the library file from"; return 1; }
  keys_to "$main" alt+F4 || { why="the main window could not be brought forward to close it"; return 1; }
  wait_until 60 answer_and_wait || { why="the program did not end after its main window was closed"; return 1; }
  wait "$first"
  start_program "$home" "$qvxl"
  first=$pid
  dialog_shown() { dialog=$(visible '^Add this filter setting' | head -1); [ -n "$dialog" ]; }
  wait_until 60 dialog_shown || { why="the library file on the command line showed no add-filter dialog"; return 1; }
  # The start is over once the tool palette is on the screen, or the start-up
  # check has given up waiting for it and shown the welcome window.
  start_over() { [ -n "$(visible '^Tool Palette')" ] || [ -n "$(visible '^Welcome')" ]; }
  wait_until 30 start_over || { why="neither the tool palette nor the welcome window came"; return 1; }
  wait_until 5 welcome_gone || { why="the welcome window came with the add-filter dialog"; return 1; }
  wait_until 10 main_window || { why="no single main window"; return 1; }
  frame_of "$dialog" || { why="the add-filter dialog is gone"; return 1; }
  xdotool mousemove $((CX + 130)) $((CY + 188)) click 1
  wait_until 10 eval '[ -f "$installed" ]' || { why="Yes installed no tool at $installed"; return 1; }
  # The palette shows the new tool selected: its page is drawn, and a click
  # on its first button (the new tool, alone in its toolbox) changes nothing.
  open_palette || return 1
  find_window '^Tool Palette' && palette=$FOUND
  frame_of "$palette" || { why="the palette is gone"; return 1; }
  around="${CW}x$((CH - 64))+$CX+$((CY + 64))" around_last=""
  wait_until 10 around_steady || { why="the palette's page does not hold still"; return 1; }
  shown=$around_last
  xdotool mousemove $((X + 188)) $((Y + 139)) click 1 mousemove $((X + 126)) $((Y + 13))
  around_last=""
  wait_until 10 around_steady || { why="the palette's page does not hold still after the click"; return 1; }
  [ "$around_last" = "$shown" ] || { why="the new tool was not selected in the palette: a click on it changed its page"; return 1; }
  # Closed, the program stores the palette's selection: that toolbox and tool.
  keys_to "$main" alt+F4 || { why="the main window could not be brought forward to close it"; return 1; }
  wait_until 60 answer_and_wait || { why="the program did not end after its main window was closed"; return 1; }
  wait "$first"
  local stored
  stored=$(awk '{ sub(/\r$/, "") } /^\[/ { s = $0; next } s == "[TMainFormQTX]" && /^Sav(Gal|ToolBox|FilterName)=/' \
    "$home/Documents/Corvalin/qtx.ini" | sort | tr '\n' '|')
  [ "$stored" = "SavFilterName=Sunset Glow|SavGal=Library|SavToolBox=Nature FX|" ] ||
    { why="the palette's selection stored at the close is $stored"; return 1; }
  # Started again, for the close that ends every case (the welcome window
  # shown: the start is over).
  start_program "$home"
  first=$pid
  wait_until 60 welcome_shown || { why="no welcome window after the last restart"; return 1; }
  wait_until 10 main_window || { why="no single main window after the last restart"; return 1; }
}

# The gallery case: F11 in the filter gallery with its stages (a stage
# tool's Parameters) and in the plain one (the Effects menu). The tiled view
# comes above the main window and under the gallery, which keeps the
# keyboard, also after a click on the view; a second F11 closes it, a third
# opens it again. With the gallery closed, F11 in the main window opens the
# view with the keyboard and Esc closes it; closed by the window manager
# (Alt+F4), F11 opens it again.
gallery_tiled_view() {
  local gallery="" what=""
  # The tiled view: the program's window over the whole screen (VIEW).
  tiled_view() {
    local id
    for id in $(client_ids); do
      frame_of "$id" && [ "$MAPPED" = 1 ] && [ "$CW" -ge "$screen_w" ] && [ "$CH" -ge "$screen_h" ] &&
        VIEW=$((id)) && return 0
    done
    return 1
  }
  no_tiled_view() { ! tiled_view; }
  order() { stacking | tr '\n' '|'; }
  gallery_has_keys() {
    wait_until 10 is_active "$gallery" ||
      { why="$what does not have the keyboard (\"$(xdotool getactivewindow getwindowname 2>/dev/null)\" has)"; return 1; }
  }
  # F11 typed in the gallery as it has the keyboard.
  view_by_f11() {
    gallery_has_keys || return 1
    xdotool key F11
    wait_until 10 tiled_view || { why="F11 in $what showed no tiled view"; return 1; }
    wait_until 5 above_id "$VIEW" "$main" || { why="the tiled view from $what lies under the main window: $(order)"; return 1; }
    wait_until 5 above_id "$gallery" "$VIEW" || { why="the tiled view covers $what: $(order)"; return 1; }
    gallery_has_keys || { why="the tiled view took the keyboard from $what: $why"; return 1; }
  }
  closed_by_f11() {
    gallery_has_keys || return 1
    xdotool key F11
    wait_until 10 no_tiled_view || { why="F11 in $what did not close the tiled view"; return 1; }
  }
  gallery_cycle() {
    view_by_f11 || return 1
    # A click on the view (its corner, clear of every other window) leaves
    # the keyboard with the gallery, which stays above it.
    xdotool mousemove 8 $((screen_h - 8)) click 1
    gallery_has_keys || { why="a click on the tiled view took the keyboard from $what: $why"; return 1; }
    wait_until 5 above_id "$gallery" "$VIEW" || { why="a click on the tiled view brought it over $what: $(order)"; return 1; }
    closed_by_f11 || return 1
    view_by_f11 || { why="again: $why"; return 1; }
    closed_by_f11 || return 1
    # Esc cancels the gallery.
    xdotool key Escape
    wait_until 30 gone "$gallery" || { why="Esc did not close $what"; return 1; }
  }

  what="the filter gallery with stages"
  palette_button 320 || return 1
  xdotool key ctrl+a
  xdotool type Crystal
  xdotool key Return
  opens "$what" '^Effects Parameters' first_tool_parameters || return 1
  gallery=$W
  wait_until 30 program_idle || { why="$what does not come to rest"; return 1; }
  gallery_cycle || return 1

  what="the filter gallery"
  opens "$what" '^Effects Parameters' menu_keys alt+c b g || return 1
  gallery=$W
  wait_until 30 program_idle || { why="$what does not come to rest"; return 1; }
  gallery_cycle || return 1

  # F11 in the main window: the view has the keyboard, Esc closes it.
  local way
  for way in Escape alt+F4; do
    keys_to "$main" F11 || { why="the main window could not be brought forward"; return 1; }
    wait_until 10 full_screen_active || { why="F11 in the main window showed no tiled view (before $way)"; return 1; }
    xdotool key "$way"
    wait_until 10 no_tiled_view || { why="$way did not close the tiled view"; return 1; }
  done
  keys_to "$main" F11 || { why="the main window could not be brought forward"; return 1; }
  wait_until 10 full_screen_active || { why="F11 showed no tiled view after the window manager closed it"; return 1; }
  xdotool key Escape
  wait_until 10 no_tiled_view || { why="Esc did not close the tiled view"; return 1; }
}

# The boxes case.
box_over_stay_on_top() {
  local params add box ids
  palette_button 320 || return 1
  xdotool key ctrl+a
  xdotool type "Falling Leaves"
  xdotool key Return
  opens "the parameters dialog of Falling Leaves" '^Texture parameters' first_tool_parameters || return 1
  params=$W
  opens "the Add dialog" '^Add to ToolPalette' keys_to "$params" alt+a || return 1
  add=$W
  keys_to "$add" ctrl+a || { why="the Add dialog does not take the keyboard"; return 1; }
  xdotool type 'a|b'
  opens "the box that refuses the name" '^Pattern Loom$' xdotool key Return || return 1
  box=$W
  topmost() { ids=$(client_ids) && [ $((${ids##* })) = "$1" ]; }
  wait_until 10 topmost "$box" || { why="the box is not the topmost window: $(stacking | tr '\n' '|')"; return 1; }
  # A click on the parameters window's caption raises it.
  frame_of "$params" || { why="the parameters window is gone"; return 1; }
  xdotool mousemove $((FX + 60)) $((FY + 8)) click 1
  wait_until 10 topmost "$box" ||
    { why="the raised parameters window hides the box: $(stacking | tr '\n' '|')"; return 1; }
  # The box takes the click on its OK (in its bottom right corner).
  frame_of "$box" || { why="the box is gone before its OK was clicked"; return 1; }
  xdotool mousemove $((CX + CW - 50)) $((CY + CH - 24)) click 1
  wait_until 10 gone "$box" || { why="the box did not take the click on its OK"; return 1; }
  keys_to "$add" Escape || { why="the Add dialog does not take the keyboard after the box"; return 1; }
  wait_until 10 gone "$add" || { why="Esc did not close the Add dialog"; return 1; }
  close_window "$params" "the parameters dialog"
}

# The minimise case (see the top of this file).
minimise_with_host() {
  local exchange="$work/minimise/temp.qtxx2" handing question="" palette
  "$convert" -size 160x120 "xc:$cyan" "BMP3:$exchange" || { why="no exchange file could be made"; return 1; }
  find_window '^Tool Palette' || { why="the tool palette is not shown"; return 1; }
  palette=$FOUND
  start_program "$home" "$exchange"
  handing=$pid
  wait_until 20 ended "$handing" || { why="the start with the exchange file did not end"; return 1; }
  wait "$handing"
  wait_until 20 shows_colour "$cyan" || { why="the host's picture is not shown"; return 1; }
  keys_to "$main" ctrl+F4 || { why="the main window could not be brought forward"; return 1; }
  question_up() {
    local w
    for w in $(visible '^Pattern Loom$'); do [ "$w" != "$main" ] && question=$w && return 0; done
    return 1
  }
  wait_until 10 question_up || { why="Ctrl+F4 on the host's picture asked nothing"; return 1; }
  keys_to "$question" alt+n || { why="the question does not take the keyboard"; return 1; }
  # The program's windows on the screen, by their titles: of the windows the
  # window manager manages, those of the program's process that show.
  shown_windows() {
    local id
    for id in $(client_ids); do
      [ "$("$probe" pid "$id")" = "$first" ] && mapped "$id" &&
        xdotool getwindowname "$id"
    done
  }
  none_shown() { [ -z "$(shown_windows)" ]; }
  wait_until 10 none_shown || { why="windows still on the screen with the program minimised: $(shown_windows | tr '\n' '|')"; return 1; }
  xdotool windowactivate "$main" >/dev/null 2>&1
  back() { mapped "$main" && mapped "$palette"; }
  wait_until 10 back || { why="the main window came back without the tool palette: $(shown_windows | tr '\n' '|')"; return 1; }
  # Minimised by the window manager while the palette's organizer (a dialog
  # of the palette's) is open: it goes too, and comes back.
  opens "the organizer" '^ToolPalette Organizer' palette_button 263 || return 1
  local organizer=$W
  xdotool windowminimize "$main" >/dev/null 2>&1
  wait_until 10 none_shown ||
    { why="windows still on the screen with the organizer open and the program minimised: $(shown_windows | tr '\n' '|')"; return 1; }
  xdotool windowactivate "$main" >/dev/null 2>&1
  back() { mapped "$main" && mapped "$palette" && mapped "$organizer"; }
  wait_until 10 back || { why="the main window came back without the palette and its organizer: $(shown_windows | tr '\n' '|')"; return 1; }
  close_window "$organizer" "the organizer"
}

# Each case: open the picture, do what the case does, close the main window.
run_case() {
  local name=$1 size=$2 step=$3
  local home="$work/$name/home" pic="$work/$name.png" second="$work/$name-second.png"
  mkdir -p "$home"
  log="$work/$name/output.txt"
  why=""
  picture "$pic" "$size" "$magenta"
  start_program "$home" "$pic"
  local first=$pid

  wait_until 60 welcome_shown || { why="no welcome window"; return 1; }
  keys_to "$welcome" Escape
  wait_until 10 welcome_gone || { why="the welcome window did not close"; return 1; }
  wait_until 10 main_window || { why="no single main window"; return 1; }
  wait_until 30 shows_colour "$magenta" || { why="the picture on the command line is not shown"; return 1; }
  local expected_recent=$pic

  # The close may ask whether to save a changed picture: a window titled
  # like the main one, which the user answers No.
  answer_and_wait() {
    ended "$first" && return 0
    if [ "$step" = generate ] || [ "$step" = placement ] || [ "$step" = typed ] || [ "$step" = closing ] ||
      [ "$step" = corners ] || [ "$step" = gallery ] || [ "$step" = boxes ] || [ "$step" = interrupted ]; then
      local w
      for w in $(visible '^Pattern Loom$'); do
        [ "$w" != "$main" ] && keys_to "$w" alt+n
      done
    fi
    return 1
  }
  # The program closed as a user closes it and started again on what it
  # stored.
  restart() {
    keys_to "$main" alt+F4 || { why="the main window could not be brought forward to close it"; return 1; }
    wait_until 60 answer_and_wait || { why="the program did not end after its main window was closed"; return 1; }
    wait "$first"
    start_program "$home" "$pic"
    first=$pid
    wait_until 60 welcome_shown || { why="no welcome window after the restart"; return 1; }
    keys_to "$welcome" Escape
    wait_until 10 welcome_gone || { why="the welcome window did not close"; return 1; }
    wait_until 10 main_window || { why="no single main window after the restart"; return 1; }
    wait_until 30 shows_colour "$magenta" || { why="the picture is not shown after the restart"; return 1; }
  }
  case $step in
    none) ;;
    modal)
      keys_to "$main" ctrl+n
      local dialog=""
      dialog_shown() { dialog=$(visible '^New Image' | head -1); [ -n "$dialog" ]; }
      dialog_gone() { [ -z "$(visible '^New Image')" ]; }
      wait_until 10 dialog_shown || { why="Ctrl+N showed no New Image dialog"; return 1; }
      keys_to "$dialog" Escape
      wait_until 10 dialog_gone || { why="the New Image dialog did not close"; return 1; }
      ;;
    tiled)
      keys_to "$main" F12
      wait_until 10 full_screen_active || { why="F12 showed no tiled view"; return 1; }
      ;;
    keys)
      variations_keys || return 1
      levels_keys || return 1
      ;;
    typed)
      typed_values 1 || return 1
      typed_values 2 || return 1
      typed_right_after_values || return 1
      ;;
    closing) closing_table || return 1 ;;
    gallery) gallery_tiled_view || return 1 ;;
    handover)
      picture "$second" 120x90 "$cyan"
      start_program "$home" "$second"
      local handing=$pid
      wait_until 20 ended "$handing" || { why="the second start did not end"; return 1; }
      wait "$handing"
      local rc2=$?
      [ $rc2 -eq 0 ] || { why="the second start ended with code $rc2"; return 1; }
      wait_until 20 shows_colour "$cyan" || { why="the handed-over picture is not shown"; return 1; }
      expected_recent=$second
      ;;
    generate)
      # A double click on the first tool of the palette's first page: below
      # the caption, the tool bar and the page tabs, right of the group tree.
      open_palette || return 1
      local ticks last_ticks last_time
      ticks=$(getconf CLK_TCK) last_ticks=$(cpu_ticks "$first") last_time=$(date +%s%N)
      xdotool mousemove $((X + 188)) $((Y + 139)) click --repeat 2 --delay 80 1
      # The texture is being made once the program works hard: at least a
      # quarter of a processor's time between two looks (idle, it uses next
      # to none).
      working() {
        ended "$first" && return 0
        local now t used elapsed
        now=$(cpu_ticks "$first") t=$(date +%s%N)
        used=$(((now - last_ticks) * 1000 / ticks)) elapsed=$(((t - last_time) / 1000000))
        [ "$elapsed" -ge 150 ] || return 1
        last_ticks=$now last_time=$t
        [ $((used * 4)) -ge "$elapsed" ]
      }
      wait_until 20 working || { why="the double click on a tool started no generation"; return 1; }
      ;;
    palette)
      local palette strip_colour px py pw ph
      find_window '^Tool Palette' || { why="the tool palette is not shown"; return 1; }
      palette=$FOUND
      eval "$(xdotool getwindowgeometry --shell "$palette")"
      strip_colour=$(pixel $((X + 200)) $((Y + 16)))
      open_palette || return 1
      # Dragged by its caption 200 pixels left and 150 down, at a hand's pace.
      xdotool mousemove $((X + 150)) $((Y + 12)) sleep 0.2 mousedown 1 sleep 0.2 mousemove $((X + 165)) $((Y + 30)) \
        sleep 0.2 mousemove $((X - 50)) $((Y + 162)) sleep 0.2 mouseup 1
      # The window manager moves it by the mouse's way from where its move
      # began: most of the drag, at its size.
      local x0=$X y0=$Y
      px="" py="" pw=$WIDTH ph=$HEIGHT
      moved() {
        eval "$(xdotool getwindowgeometry --shell "$palette")"
        [ "$X" -lt $((x0 - 150)) ] && [ "$Y" -gt $((y0 + 100)) ] && [ "$WIDTH" = "$pw" ] && [ "$HEIGHT" = "$ph" ]
      }
      wait_until 10 moved || { why="the dragged palette is at $X,$Y ${WIDTH}x$HEIGHT (it was at $x0,$y0 ${pw}x$ph)"; return 1; }
      px=$X py=$Y
      # (A name of its own: shell functions are global, and the placement
      # case's at_place must stay what it is when it runs after this one.)
      palette_at_place() {
        eval "$(xdotool getwindowgeometry --shell "$palette")"
        [ "$X" = "$px" ] && [ "$Y" = "$py" ] && [ "$WIDTH" = "$pw" ] && [ "$HEIGHT" = "$ph" ]
      }
      # Drawn whole: its caption along its top edge.
      caption_on_top() { [ "$(pixel $((px + 200)) $((py + 16)))" = "$strip_colour" ]; }
      wait_until 10 caption_on_top || { why="the dragged palette is not drawn whole"; return 1; }
      # Another click rolls it up where it was put; the mouse over the strip
      # unrolls it there.
      keys_to "$main" Escape || { why="the main window could not be brought forward"; return 1; }
      rolled_at_place() {
        eval "$(xdotool getwindowgeometry --shell "$palette")"
        [ "$HEIGHT" -lt 50 ] && [ $((X + WIDTH)) = $((px + pw)) ]
      }
      wait_until 10 rolled_at_place || { why="the palette did not roll up where it was put"; return 1; }
      open_palette || return 1
      wait_until 10 palette_at_place || { why="the palette unrolled at $X,$Y ${WIDTH}x$HEIGHT, not where it was put"; return 1; }
      # A modal dialog opens above the palette, which stays on top; help
      # asked for in it opens above it.
      keys_to "$main" ctrl+n || { why="the main window could not be brought forward"; return 1; }
      local dialog=""
      dialog_shown() { dialog=$(visible '^New Image' | head -1); [ -n "$dialog" ]; }
      wait_until 10 dialog_shown || { why="Ctrl+N showed no New Image dialog"; return 1; }
      wait_until 10 above 'New Image' 'Tool Palette' || { why="the New Image dialog is behind the palette: $(stacking | tr '\n' '|')"; return 1; }
      keys_to "$dialog" F1
      help_above() { [ -n "$(visible 'Help File')" ] && above 'Corvalin Pattern Loom Help' 'New Image'; }
      wait_until 10 help_above || { why="the help is not above the New Image dialog: $(stacking | tr '\n' '|')"; return 1; }
      keys_to "$dialog" Escape
      dialog_gone() { [ -z "$(visible '^New Image')" ]; }
      wait_until 10 dialog_gone || { why="the New Image dialog did not close"; return 1; }
      ;;
    corners) place_corners || return 1 ;;
    library) library_at_start || return 1 ;;
    boxes) box_over_stay_on_top || return 1 ;;
    minimise) minimise_with_host || return 1 ;;
    interrupted) interrupted_table || return 1 ;;
    placement)
      place_windows 1 || return 1
      restart || return 1
      place_windows 2 || return 1
      ;;
  esac

  # Alt+F4 on the main window. The close may ask whether to save a changed
  # picture: a window titled like the main one, which the user answers No.
  keys_to "$main" alt+F4 || { why="the main window could not be brought forward to close it"; return 1; }
  wait_until 60 answer_and_wait || { why="the program did not end after its main window was closed"; return 1; }
  wait "$first"
  local rc=$?
  if [ $rc -gt 128 ]; then why="the program crashed (SIG$(kill -l $((rc - 128))))"; return 1; fi
  [ $rc -eq 0 ] || { why="the program ended with code $rc"; return 1; }

  # The close writes the window list's state and the recent files (the file
  # has Windows line ends).
  local ini="$home/Documents/Corvalin/qtx.ini"
  [ -f "$ini" ] || { why="no settings file at $ini"; return 1; }
  awk -v want="$expected_recent" '
    { sub(/\r$/, "") }
    /^\[/ { section = $0; next }
    section == "[TMainFormQTX]" && $0 == "FlagToolBarWindow=1" { flag = 1 }
    section == "[TMainFormQTX.MRUManager]" && $0 == "Item_0=" want { recent = 1 }
    END { exit !(flag && recent) }' "$ini" ||
    { why="the settings file lacks what the close writes (FlagToolBarWindow, the recent file)"; return 1; }
}

# ---------------------------------------------------------------- runs interrupted

# The interrupted case: in each window of the table below a long run is
# started (a heavy setting or a large picture, so that it lasts seconds),
# and while it runs the user closes the window, presses a key or clicks
# elsewhere, through the window system. The program promises that the window
# goes within a second of that, that the picture stays as it was, pixel for
# pixel, and that it goes on working (the next row opens its window). A row
# that breaks a promise is reported and the next one runs; the case fails
# when any row failed.

# The shell's own clock in milliseconds, read without starting a process:
# NOW.
stamp() {
  local t=${EPOCHREALTIME/[.,]/}
  NOW=$((10#$t / 1000))
}
seconds() { printf '%d.%02d s' $(($1 / 1000)) $(($1 % 1000 / 10)); }

# A run shows itself by the processor time the program takes: from a mark
# set at rest, at least a quarter of a processor's time over 300 ms or more
# (the program at rest takes next to none; a window that opens or a button
# drawn takes far less).
clock_ticks=$(getconf CLK_TCK)
run_mark() {
  run_ticks=$(cpu_ticks "$first")
  stamp
  run_time=$NOW
}
run_shows() {
  local ticks used elapsed
  ticks=$(cpu_ticks "$first") || return 1
  stamp
  elapsed=$((NOW - run_time))
  [ "$elapsed" -ge 300 ] || return 1
  used=$(((ticks - run_ticks) * 1000 / clock_ticks))
  run_ticks=$ticks run_time=$NOW
  [ $((used * 4)) -ge "$elapsed" ]
}
# Gives the command that starts a run (from a mark set at rest) and waits
# for the run to show.
run_from_rest() {  # run_from_rest <what> <command...>
  local what=$1
  shift
  run_mark
  "$@" || { why="$what could not be started"; return 1; }
  run_began=$run_time
  wait_until 20 run_shows || { why="$what did not start (the program does not work)"; return 1; }
}

# The window as the user sees it just before the close: its frame's place
# (LOOK) and the pixels there (look.pixels).
look_at_window() {  # look_at_window <window>
  frame_of "$1" || return 1
  LOOK="${FW}x${FH}+$FX+$FY" LOOK_PIXELS=$((FW * FH))
  "$probe" save "$LOOK" "$work/interrupted/look.pixels"
}
# The window has left the screen: the window system no longer shows it and
# the program has drawn what lay under it (a program that does not draw
# leaves the window's picture there): at least half of the pixels of its
# place differ from the last look at it. GONE_TICKS: the program's processor
# time read right after that look (what it used until the window went, and no
# more than the look's own few milliseconds after).
off_the_screen() {  # off_the_screen <window>
  ! mapped "$1" || return 1
  local differ ticks
  read -r differ ticks < <("$probe" differ "$LOOK" "$work/interrupted/look.pixels" "$first") || return 1
  [ -n "$differ" ] && [ $((differ * 2)) -ge "$LOOK_PIXELS" ] || return 1
  GONE_TICKS=$ticks
}
# The same, looked at by one process every few milliseconds for up to <ms>:
# the look that sees the window gone then comes right after it went, where
# looks by a process each (a tenth of a second or more apart on a busy
# machine) would count the work the program does next as done before. Sets
# GONE_AT, when that look began (in milliseconds from the call), and
# GONE_TICKS; else LOOKED_AT, when the last look began.
gone_within() {  # gone_within <window> <ms>
  local state a b
  LOOKED_AT=0
  read -r state a b < <("$probe" gone "$1" "$LOOK" "$work/interrupted/look.pixels" "$first" "$2") || return 1
  case $state in
    gone) GONE_TICKS=$a GONE_AT=$b ;;
    shown) LOOKED_AT=$a && return 1 ;;
    *) return 1 ;;
  esac
}
# After the key or click that closes the window (given at SENT): the window
# must leave the screen within a second, the program's promise. A look at
# the screen that begins more than a second after the key and still shows
# it breaks the promise (the X tools' own latency only makes a look later,
# never a window that went seem to stay). A question that comes instead is
# answered No. TOOK says when it went. A window still there once the
# program rests lost the close: it is closed by Esc, so that the next row
# can run; the bound of 120 s only ends the wait for a program that neither
# rests nor lets the window go.
#
# The promise is the case's bound on a machine at rest (QTX_PROCESS_STRICT=1).
# Under the test command's own load (every core running other tests beside
# this one, the whole program slowed alike) a row fails only past 5 s, which
# still tells a long run stopped at its next poll from one that goes on to
# its end (the leaves, the tiles, the resynthesizer, Generate, Water Paint
# and the palette's generation each take seconds alone); a window that goes
# after 1 s but within that is reported as late on the row's line.
late_bound=5000
[ "${QTX_PROCESS_STRICT:-0}" = 1 ] && late_bound=1000
late_note() {  # late_note <ms late> <what>
  if [ "$1" -gt "$late_bound" ]; then
    fault "$2: not within $(seconds "$late_bound")"
  else
    NOTES+="${NOTES:+; }late: $2"
  fi
}
gone_in_time() {  # gone_in_time <window>
  local late="" asked="" t
  while :; do
    stamp
    t=$NOW
    gone_within "$1" 250 && t=$((t + GONE_AT)) && break
    t=$((t + LOOKED_AT))
    if ended "$first"; then
      [ "$1" = "$main" ] && break
      why="the program ended"
      return 1
    fi
    if [ -z "$asked" ] && question_shown; then
      asked="answered No"
      keys_to "$QUESTION" alt+n || asked="not answered: it did not take the keyboard"
      continue
    fi
    [ $((t - SENT)) -le 1000 ] && continue
    late=$((t - SENT))
    # (Whether the program rests is asked after 3 s only: the look takes a
    # second.)
    if [ "$late" -gt 3000 ] && program_idle; then
      # (It may have gone as the run ended, during that second.)
      stamp
      t=$NOW
      off_the_screen "$1" && break
      fault "the window stays, the program at rest: the close was lost (${asked:+a question came before, $asked; }$(what_shows))"
      keys_to "$1" Escape
      wait_until 10 gone "$1" && return 0
      why="the window stays after the close and then Esc"
      return 1
    fi
    [ $((t - SENT)) -lt 120000 ] || { why="the window stays 120 s after the close, the program busy"; return 1; }
  done
  TOOK=$((t - SENT))
  [ -z "$asked" ] || fault "a question came ($asked)"
  [ -z "$late" ] || late_note "$late" "still shown $(seconds "$late") after it, gone by $(seconds "$TOOK")"
  return 0
}
fault() { FAULTS+="${FAULTS:+; }$1"; }
# Where the program is, for a fault's report: its state and the CPU time it
# takes in the next second (busy or waiting), and, with gdb at hand, the
# calls its main thread is in (every thread's stack kept in the file given).
program_state() {  # program_state [<file for the stacks>]
  local p=${pid:-} st before after calls=""
  [ -n "$p" ] && [ -r "/proc/$p/stat" ] || return 0
  # (The fields after the name, which is in brackets.)
  before=$(sed 's/.*) //' "/proc/$p/stat" | awk '{print $12 + $13}')
  sleep 1
  read -r st after < <(sed 's/.*) //' "/proc/$p/stat" 2>/dev/null | awk '{print $1, $12 + $13}')
  [ -n "$after" ] || return 0
  if command -v gdb >/dev/null; then
    local stacks=${1:-$(mktemp)}
    timeout 60 gdb -p "$p" -batch -nx -ex "set pagination off" -ex "thread apply all bt 40" >"$stacks" 2>&1
    # The main thread's calls, innermost first.
    calls=$(awk '/^Thread /{main = ($2 == 1)} main && /^#/ {
        sub(/^#[0-9]+ +/, ""); sub(/^0x[0-9a-f]+ in /, ""); sub(/ \(.*/, ""); printf "%s%s", n++ ? " < " : "", $0
        if (n == 14) exit }' "$stacks")
    [ -n "${1:-}" ] || rm -f "$stacks"
  fi
  echo "the program: state $st, $(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }') s of CPU in the next second${calls:+; its main thread: $calls}${1:+ (all threads: $1)}"
}
# What the screen shows, for a fault's report: the windows bottom to top
# (the one with the keyboard marked), a screenshot of it where
# QTX_PROCESS_SHOTS names a folder, and where the program is.
what_shows() {
  local w active list=""
  active=$("$probe" active 2>/dev/null)
  for w in $(client_ids); do
    mapped "$((w))" || continue
    list+="${list:+, }\"$(xdotool getwindowname "$((w))" 2>/dev/null)\"$([ "$((w))" = "$((active))" ] && echo " (keyboard)")"
  done
  local shot=""
  if [ -n "${QTX_PROCESS_SHOTS:-}" ]; then
    mkdir -p "$QTX_PROCESS_SHOTS"
    shot="$QTX_PROCESS_SHOTS/$(date +%H%M%S)-$$.png"
    "$import" -silent -window root "$shot" 2>/dev/null || shot=""
  fi
  local where
  where=$(program_state ${shot:+"${shot%.png}-stacks.txt"})
  echo "windows shown: ${list:-none}${shot:+; the screen: $shot}${where:+; $where}"
}
# The run ends at its next poll, so once its window went (or the key that
# ends it came) the program only redraws what changed and rests: a second
# at rest begins within the bound above (looks of a second each).
run_ended() {  # run_ended <what went>
  local looks=$((late_bound / 1000 + 1)) i
  for ((i = 0; i < looks; i++)); do program_idle && return 0; done
  fault "the program still works $looks s after $1 (its run goes on)"
}

# The program at rest for a look at the picture: no run (a second under a
# tenth of a processor), the palette rolled up, the mouse away from it. (The
# bound only ends the wait for a program whose run never ends; a program
# that keeps its promise rests within a second or two.)
palette_rolled() { eval "$(xdotool getwindowgeometry --shell "$palette_window")" && [ "$HEIGHT" -lt 50 ]; }
at_rest() {
  xdotool mousemove 4 $((screen_h - 4))
  wait_until 120 program_idle || { why="the program does not come to rest"; return 1; }
  palette_rolled && return 0
  xdotool windowactivate "$main" 2>/dev/null
  wait_until 10 palette_rolled || { why="the palette does not roll up"; return 1; }
}

# The pictures: the small one of the command line (the parameters dialog's
# preview of many leaves takes seconds on it), a medium one for the
# resynthesizer (that many pixels take it seconds) and a large one for the
# rest, each handed over by a second start as a user opens a file. A
# checkerboard: every tool changes it where it changes anything.
checkerboard() {  # checkerboard <file> <width>x<height> <colour>
  [ -f "$1" ] || "$convert" -size 200x200 "xc:$3" -fill '#0000C0' -draw 'rectangle 0,0 99,99' \
    -draw 'rectangle 100,100 199,199' -write mpr:cell +delete -size "$2" tile:mpr:cell "$1"
}
yellow='#FFFF00' green='#00FF00'
# The place of the active picture on the screen: the area of its colour in
# the document area left of the Layers Palette (whose thumbnail shows it
# too), less a margin for the selection's frame and handles: INNER.
picture_place() {  # picture_place <colour>
  local layers box w h x y top
  find_window '^Layers Palette' || { why="the Layers Palette is not shown"; return 1; }
  layers=$FOUND
  frame_of "$main" || return 1
  top=$((CY + 90))
  frame_of "$layers" || return 1
  box=$("$import" -silent -window root png:- 2>/dev/null |
    "$convert" png:- -alpha off -crop "${FX}x$((screen_h - top))+0+$top" +repage -fill black +opaque "$1" \
      -format '%@' info:)
  [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] ||
    { why="the picture is not found on the screen ($box)"; return 1; }
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  [ "$w" -gt 40 ] && [ "$h" -gt 40 ] || { why="the picture shows too small to be compared ($box)"; return 1; }
  inner="$((w - 12))x$((h - 12))+$((x + 6))+$((top + y + 6))"
}
# The picture's layers and their records, through a .qtx copy saved before
# its rows and another after them.
save_picture() {  # save_picture <picture> <before or after>
  save_qtx "$work/interrupted/$1-$2.qtx" || { why="$1 picture: $why"; return 1; }
}
same_layers() {  # same_layers <picture>
  save_picture "$1" after || { echo "        $why"; return 1; }
  cmp -s "$work/interrupted/$1-before.qtx" "$work/interrupted/$1-after.qtx" && return 0
  echo "        the $1 picture's layers or their records changed ($1-before.qtx and $1-after.qtx differ)"
  return 1
}

# How the windows of the table open.
# The parameters dialog of Falling Leaves: found by the palette's search
# among other leaves (the third), so that another tool is at hand.
leaves_parameters() {
  palette_search Leaves || return 1
  open_palette || return 1
  xdotool mousemove $((X + 352)) $((Y + 139)) click 1
  palette_button 224
}
crystal_parameters() { palette_search Crystal && first_tool_parameters; }

# How their runs start; each ends once the run shows, W being the window
# whose run it is.
# 1000 leaves typed into Amount: its preview takes seconds.
many_leaves() {
  wait_until 30 program_idle || { why="the parameters dialog does not come to rest"; return 1; }
  click_in "$W" 341 204 || return 1
  xdotool key ctrl+a
  run_from_rest "the preview of 1000 leaves" eval 'xdotool type --delay 100 1000 && xdotool key Tab'
}
# The parameters dialog's Variation with 1000 leaves: nine tiles of them.
leaves_variations() {
  many_leaves || return 1
  local parameters=$W
  wait_until 60 program_idle || { why="the preview of 1000 leaves does not end"; return 1; }
  run_mark
  opens "the variations window" '^Variations$' click_in "$parameters" 499 184 || return 1
  wait_until 20 run_shows || { why="the variations window made no tiles"; return 1; }
}
# A row that sets ROW_CPU_MS asks more than that the window goes: from the
# key until the program is at rest again (or, with ROW_CPU_UNTIL_GONE, until
# the window went) it takes at most that much processor time (it stops at its next poll, and no more than 0.25 s of processor time
# lie between two polls). The processor time is the program's own whatever
# the machine's load.
cpu_mark() { key_ticks=$(cpu_ticks "$first"); }
cpu_since_key() {  # cpu_since_key <what came> [<ticks then>]
  [ -n "${ROW_CPU_MS:-}" ] && [ -n "${key_ticks:-}" ] || return 0
  local ticks=${2:-} used
  if [ -z "$ticks" ] || [ "$ticks" -lt 0 ]; then ticks=$(cpu_ticks "$first") || return 0; fi
  used=$(((ticks - key_ticks) * 1000 / clock_ticks))
  NOTES+="${NOTES:+; }$(seconds "$used") of processor time from the key until $1"
  [ "$used" -le "$ROW_CPU_MS" ] ||
    fault "the program took $(seconds "$used") of processor time from the key until $1 (at most $(seconds "$ROW_CPU_MS"): its run goes on without a poll)"
}

# The resynthesizer's Generate on a picture large enough that it asks first:
# its OK starts the run.
resynthesize() {
  wait_until 30 program_idle || { why="the resynthesizer does not come to rest"; return 1; }
  click_in "$W" -140 -21 || return 1
  wait_until 10 question_shown || { why="the resynthesizer did not ask before its long run"; return 1; }
  run_from_rest "the resynthesizer's run" keys_to "$QUESTION" Return
}
# The same on a picture of 4000 x 3000, stopped in its preparation (the key
# comes as soon as the run shows, seconds before the preparation ends).
resynthesize_preparing() {
  resynthesize || return 1
  ROW_CPU_MS=750
}
# The plain gallery's Gaussian blur moved to its largest radius (the radius
# slider taken by a click and sent to its end by End) on 4000 x 3000: the
# close comes once the blur has taken a fifth of a second of processor time
# (seconds of it lie ahead). The run stops at its next poll and the window
# goes before the picture is put back (a long load and redraw at that size),
# so the processor time is counted until the window went.
gaussian_largest() {
  wait_until 30 program_idle || { why="the filter gallery does not come to rest"; return 1; }
  click_in "$W" 423 70 || return 1
  wait_until 30 program_idle || { why="the filter gallery does not come to rest after the click"; return 1; }
  local from ticks i
  from=$(cpu_ticks "$first") || return 1
  xdotool key End || { why="the slider did not take End"; return 1; }
  for ((i = 0; i < 400; i++)); do
    ticks=$(cpu_ticks "$first") || return 1
    [ $(((ticks - from) * 1000 / clock_ticks)) -lt 200 ] || break
    sleep 0.05
  done
  [ "$i" -lt 400 ] || { why="the Gaussian blur at its largest radius did not start"; return 1; }
  ROW_CPU_MS=400 ROW_CPU_UNTIL_GONE=1
}
# The stage gallery's Generate, once its own first run is over.
gallery_generate() {
  wait_until 30 program_idle || { why="the filter gallery with stages does not come to rest"; return 1; }
  run_from_rest "the stage list's Generate" click_in "$W" -225 -53
}
# The filter gallery opened from the Effects menu on Water Paint (Paint
# Styles, its last item) runs it on the picture at once.
water_paint() {
  run_from_rest "Water Paint" opens "the filter gallery" '^Effects Parameters$' menu_keys alt+c Return Up Return
}
# Flare FX and Deformation show the changed picture in the document.
flare_preview() {
  wait_until 30 program_idle || { why="Flare FX does not come to rest"; return 1; }
  click_in "$W" 115 24 || return 1
  run_from_rest "Flare FX's preview" xdotool key Page_Up
}
deform_preview() {
  wait_until 30 program_idle || { why="Deformation does not come to rest"; return 1; }
  run_from_rest "Deformation's preview" click_in "$W" 200 42
}
# A tool of the palette double-clicked generates into the picture.
marble_generation() {
  palette_search "White Marble" || return 1
  open_palette || return 1
  xdotool mousemove $((X + 188)) $((Y + 139))
  wait_until 30 program_idle || { why="the palette does not come to rest"; return 1; }
  run_from_rest "the generation of White Marble" xdotool click --repeat 2 --delay 80 1
  W=$main
}

# Falling Leaves chosen in the palette and generated by its Generate
# button: a scatter of cliparts into the picture.
leaves_generation() {
  palette_search "Falling Leaves" || return 1
  first_tool || return 1
  wait_until 30 program_idle || { why="the palette does not come to rest"; return 1; }
  open_palette || return 1
  run_from_rest "the generation of Falling Leaves" xdotool mousemove $((X + 162)) $((Y + 49)) click 1
  W=$main
}
# Falling Leaves double-clicked in the palette: the run begins at the second
# press and the button is let go while it runs.
leaves_double_click() {
  palette_search "Falling Leaves" || return 1
  open_palette || return 1
  xdotool mousemove $((X + 188)) $((Y + 139))
  wait_until 30 program_idle || { why="the palette does not come to rest"; return 1; }
  run_from_rest "the generation of Falling Leaves" xdotool click --repeat 2 --delay 80 1
  W=$main
}
# A pixel of the screen as the display keeps it in its file (an XWD image:
# a header, its colours, then rows of 32-bit pixels, blue first), read at
# once: a look through ImageMagick takes longer on a busy machine than a
# generation's last phase lasts. FB_PIXEL: its bytes in hex.
fb_base="" fb_line=""
fb_pixel() {  # fb_pixel <x> <y>
  local file="$work/Xvfb_screen0"
  if [ -z "$fb_base" ]; then
    # (Big-endian numbers: the header's size, the bytes of a row, the colours.)
    read -r fb_base fb_line < <(od -An -tu1 -N80 "$file" | tr -s ' \n' ' ' |
      awk '{ print ($1 * 16777216 + $2 * 65536 + $3 * 256 + $4) + 12 * ($77 * 16777216 + $78 * 65536 + $79 * 256 + $80),
                   $49 * 16777216 + $50 * 65536 + $51 * 256 + $52 }')
  fi
  FB_PIXEL=$(od -An -tx1 -j $((fb_base + $2 * fb_line + $1 * 4)) -N3 "$file" | tr -d ' \n')
}
# A generation's last phase: its texture shows in the picture (one of a few
# pixels low on the left of the picture's place, away from the palettes, is
# another than as the run began) while the progress bar runs to its end.
last_phase() {
  local w h x y i end=$((SECONDS + 60)) before now
  [[ $inner =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  look() {
    now=""
    for i in 1 2 3 4 5; do
      fb_pixel $((x + w * i / 12)) $((y + h / 2 + h * i / 12))
      now+="$FB_PIXEL "
    done
  }
  look
  before=$now
  while [ $SECONDS -lt $end ]; do
    look
    [ "$now" != "$before" ] && return 0
  done
  return 1
}

# After a language switch, a stage tool's Parameters opens the gallery with
# its effect named in its effect box (the box's text is drawn dark on
# light); then the program goes back to English (View is "Affic&hage" in
# French, English the first language of its list).
effect_named() {
  local dark
  frame_of "$1" || return 1
  dark=$("$import" -silent -window root -crop "180x14+$((CX + 612))+$((CY + 13))" png:- 2>/dev/null |
    "$convert" png:- -colorspace gray -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  [ "${dark:-0}" -ge 20 ] 2>/dev/null
}
after_the_switch() {
  local gallery
  if opens "the filter gallery with stages" "" crystal_parameters; then
    gallery=$W
    wait_until 30 program_idle
    effect_named "$gallery" || fault "after the switch the stage gallery's effect box names no effect"
    keys_to "$gallery" Escape
    wait_until 10 gone "$gallery" || fault "after the switch Esc does not close the stage gallery"
  else
    fault "after the switch: $why"
  fi
  menu_keys alt+h l Return && wait_until 10 found_window '^Tool Palette' ||
    { why="the program does not go back to English"; return 1; }
}

# The table: which picture | the window | its title | how it opens (- when
# its run starts it) | how its run starts | how the user interrupts it (Esc,
# alt+F4, frame: its frame's close box, button <name> <x> <y>: a button of
# it, palette: a click on another tool of the palette, main: Esc in the main
# window, help: F1 in it, then Alt+F4 on the help while the run goes on
# again, language: View > Language > its second language, French; last
# palette <key>: the key typed into the tool palette's window in the run's
# last phase, last main: a click on the main window's status bar then).
interrupted_rows=(
  "small|the parameters dialog|^Texture parameters|leaves_parameters|many_leaves|Esc"
  "small|the parameters dialog|^Texture parameters|leaves_parameters|many_leaves|alt+F4"
  "small|the parameters dialog|^Texture parameters|leaves_parameters|many_leaves|frame"
  "small|the parameters dialog|^Texture parameters|leaves_parameters|many_leaves|button Close 499 240"
  "small|the parameters dialog|^Texture parameters|leaves_parameters|many_leaves|palette"
  "small|the variations window|^Texture parameters|leaves_parameters|leaves_variations|Esc"
  "small|the variations window|^Texture parameters|leaves_parameters|leaves_variations|alt+F4"
  "small|the parameters dialog|^Texture parameters|leaves_parameters|many_leaves|language"
  "medium|Resynthesizer|^Resynthesizer$|menu_keys alt+i Home r r Return|resynthesize|Esc"
  "medium|Resynthesizer|^Resynthesizer$|menu_keys alt+i Home r r Return|resynthesize|alt+F4"
  "huge|Resynthesizer|^Resynthesizer$|menu_keys alt+i Home r r Return|resynthesize_preparing|Esc"
  "huge|the filter gallery|^Effects Parameters$|menu_keys alt+c b g|gaussian_largest|Esc"
  "large|the filter gallery with stages|^Effects Parameters$|crystal_parameters|gallery_generate|alt+F4"
  "large|the filter gallery with stages|^Effects Parameters$|crystal_parameters|gallery_generate|Esc"
  "large|the filter gallery with stages|^Effects Parameters$|crystal_parameters|gallery_generate|button OK -120 -23"
  "large|the filter gallery with stages|^Effects Parameters$|crystal_parameters|gallery_generate|button Cancel -44 -23"
  "large|the filter gallery|^Effects Parameters$|-|water_paint|Esc"
  "large|the filter gallery|^Effects Parameters$|-|water_paint|alt+F4"
  "large|Flare FX|^Flare FX$|menu_keys alt+i Home x|flare_preview|Esc"
  "large|Flare FX|^Flare FX$|menu_keys alt+i Home x|flare_preview|alt+F4"
  "large|Deformation|^Deformation$|menu_keys alt+i Home d|deform_preview|Esc"
  "large|Deformation|^Deformation$|menu_keys alt+i Home d|deform_preview|alt+F4"
  "large|Deformation|^Deformation$|menu_keys alt+i Home d|deform_preview|help"
  "large|a generation from the palette|-|-|marble_generation|main"
  "large|a generation from the palette|-|-|leaves_generation|last palette q"
  "large|a generation from the palette|-|-|leaves_generation|last main"
  "large|a double-click in the palette|-|-|leaves_double_click|last palette q"
  "large|a double-click in the palette|-|-|leaves_double_click|last main"
)

# One row: the picture at rest, the window opened, its run started and
# interrupted, then the promises checked. Returns 1 when a promise was
# broken (FAULTS), 2 when the case cannot go on (why).
interrupted_row() {  # interrupted_row <row>
  local picture what title open start way before over=0
  IFS='|' read -r picture what title open start way <<<"$1"
  FAULTS="" NOTES="" TOOK="" ROW_CPU_MS="" ROW_CPU_UNTIL_GONE="" key_ticks="" GONE_TICKS=""
  at_rest || return 2
  before=$(screen_digest "$inner")
  [[ $way != last* ]] || keep_bar || { why="the main window's status bar is not found"; return 2; }
  if [ "$open" != - ]; then
    opens "$what" "$title" eval "$open" || return 2
    wait_until 10 is_active "$W" || { why="$what does not have the keyboard"; return 2; }
  fi
  $start || return 2
  local w=$W
  case $way in
    Esc | alt+F4 | frame | button*)
      look_at_window "$w" || { why="$what is gone before the close"; return 2; }
      case $way in
        Esc) keys_to "$w" Escape ;;
        alt+F4) keys_to "$w" alt+F4 ;;
        frame) click_close_box "$w" ;;
        button*) click_in "$w" ${way#button * } ;;
      esac || { why="the close could not be given to $what"; return 2; }
      cpu_mark
      stamp
      SENT=$NOW
      gone_in_time "$w" || return 2
      if [ -n "$ROW_CPU_UNTIL_GONE" ]; then
        cpu_since_key "the window went" "$GONE_TICKS"
        run_ended "the window went"
      else
        run_ended "the window went"
        cpu_since_key "the program came to rest"
      fi
      ;;
    palette)
      # The click stops the preview and then only sounds (the palette waits
      # while the dialog is open): the dialog stays and shows its preview
      # again from the start, and then closes by Esc as always.
      if ! open_palette; then
        fault "the palette does not open while the preview runs ($why)"
        close_leftover "$w" && return 1
        return 2
      fi
      xdotool mousemove $((X + 188)) $((Y + 139)) click 1
      at_rest || return 2
      mapped "$w" || fault "the click on the palette closed the dialog"
      if mapped "$w"; then
        look_at_window "$w" || return 2
        keys_to "$w" Escape
        stamp
        SENT=$NOW
        gone_in_time "$w" || return 2
      fi
      ;;
    help)
      # F1 stops the preview and the help comes, above the dialog, which
      # then previews again; the help closed while that runs goes as any
      # window does (a modal dialog's help included).
      if ! opens "help from $what" 'Help File' keys_to "$w" F1; then
        fault "F1 mid-preview: $why"
        close_leftover "$w" && return 1
        return 2
      fi
      local help=$W
      run_mark
      wait_until 20 run_shows || fault "$what did not preview again after the help came"
      look_at_window "$help" || { why="the help is gone before the close"; return 2; }
      keys_to "$help" alt+F4 || { why="the close could not be given to the help"; return 2; }
      stamp
      SENT=$NOW
      gone_in_time "$help" || return 2
      NOTES+="${NOTES:+; }the help went in $(seconds "$TOOK")"
      # The dialog stays, and goes by Esc as always.
      at_rest || return 2
      mapped "$w" || fault "the help's close closed $what too"
      if mapped "$w"; then
        look_at_window "$w" || return 2
        keys_to "$w" Escape
        stamp
        SENT=$NOW
        gone_in_time "$w" || return 2
      fi
      ;;
    main)
      keys_to "$main" Escape || { why="the main window does not take the keyboard"; return 2; }
      run_ended "Esc"
      ;;
    last*)
      # Made ready first: the phase is short.
      local act
      case $way in
        "last palette "*)
          wait_until 5 is_active "$palette_window" || { why="the palette does not have the keyboard"; return 2; }
          act="key ${way#last palette }"
          ;;
        "last main")
          frame_of "$main" || return 2
          act="mousemove $((CX + 300)) $((CY + CH - 10)) click 1"
          ;;
      esac
      last_phase || { why="$what showed no last phase"; return 2; }
      # (A busy machine may show the texture only as the run ends: with the
      # progress bar at rest already, the input comes after the run.)
      ! bar_empty || over=1
      # shellcheck disable=SC2086  # the words of the action
      xdotool $act || { why="the input could not be given in the last phase of $what"; return 2; }
      # (Nor is it the input's fault when the bar is at rest once the input
      # has reached the window system: the run ended in the moment between
      # the look above and the input. The display takes the look after the
      # input.)
      ! bar_empty || over=1
      run_ended "the input in its last phase"
      ;;
    language)
      if ! menu_keys alt+v l Down Return; then
        fault "the View menu does not open while the preview runs"
        close_leftover "$w" && return 1
        return 2
      fi
      at_rest || return 2
      if mapped "$w"; then
        look_at_window "$w" || return 2
        keys_to "$w" Escape
        stamp
        SENT=$NOW
        gone_in_time "$w" || return 2
      fi
      ;;
  esac
  ended "$first" && { why="the program ended (crashed?) after $what was interrupted by $way"; return 2; }
  at_rest || return 2
  if [ "$(screen_digest "$inner")" != "$before" ]; then
    [ "$over" = 0 ] || { why="the run was over before its last phase showed"; return 3; }
    fault "the picture changed"
  fi
  [ "$way" != language ] || after_the_switch || return 2
  close_leftover "$w" || return 2
  [ -z "$FAULTS" ]
}
# A window that a row leaves open is closed by Esc once the program rests.
close_leftover() {  # close_leftover <window>
  [ "$1" = "$main" ] || ! mapped "$1" && return 0
  at_rest || return 1
  keys_to "$1" Escape
  wait_until 10 gone "$1" || { why="a window stays open after the row, and after Esc"; return 1; }
}

# The program's own close (Alt+F4 on the main window) while a generation
# runs: the save question, if it comes, within a second; No to it, and the
# main window goes within a second.
close_mid_generation() {
  at_rest || return 2
  FAULTS="" NOTES="" TOOK=""
  marble_generation || return 2
  look_at_window "$main" || return 2
  keys_to "$main" alt+F4 || { why="the main window does not take the keyboard"; return 2; }
  stamp
  SENT=$NOW
  local t late=""
  while :; do
    stamp
    t=$NOW
    off_the_screen "$main" || question_shown && break
    [ $((t - SENT)) -le 1000 ] || late=$((t - SENT))
    [ $((t - SENT)) -lt 60000 ] || { why="neither a question nor the close 60 s after Alt+F4"; return 2; }
  done
  TOOK=$((t - SENT))
  [ -z "$late" ] || late_note "$late" "no save question nor close $(seconds "$late") after Alt+F4, one by $(seconds "$TOOK")"
  if question_shown; then
    local question=$QUESTION
    keys_to "$question" alt+n
    stamp
    SENT=$NOW
    # (Its own going is not the main window's.)
    wait_until 10 gone "$question" || { why="No did not end the save question"; return 2; }
    gone_in_time "$main" || return 2
  fi
  wait_until 30 ended "$first" || { fault "the program does not end after its main window went"; return 1; }
  wait "$first"
  local rc=$?
  if [ $rc -gt 128 ]; then
    fault "the program crashed (SIG$(kill -l $((rc - 128))))"
  elif [ $rc -ne 0 ]; then
    fault "the program ended with code $rc"
  fi
  [ -z "$FAULTS" ]
}

# The picture of the rows that follow made the active document (the small
# one is the command line's; the others are handed over by a second start,
# as a user opens a file) and found on the screen.
take_picture() {  # take_picture <picture>
  case $1 in
    small) colour=$magenta ;;
    medium) colour=$cyan ;;
    large) colour=$yellow ;;
    huge) colour=$green ;;
  esac
  if [ "$1" != small ]; then
    start_program "$home" "$work/interrupted/$1.png"
    local handing=$pid
    wait_until 20 ended "$handing" || { why="the second start with the $1 picture did not end"; return 1; }
    wait "$handing"
    wait_until 30 shows_colour "$colour" || { why="the $1 picture handed over is not shown"; return 1; }
  fi
  at_rest && picture_place "$colour"
}
# A program that is gone, or that a row left unable to go on, is started
# again on the pictures, so that the rows after it still run.
start_again() {  # start_again <picture>
  kill -9 "$first" 2>/dev/null
  wait "$first" 2>/dev/null
  start_program "$home" "$pic"
  first=$pid
  wait_until 60 welcome_shown || { why="no welcome window after the program was started again"; return 1; }
  keys_to "$welcome" Escape
  wait_until 10 welcome_gone || { why="the welcome window did not close"; return 1; }
  wait_until 10 main_window || { why="no single main window after the program was started again"; return 1; }
  wait_until 30 shows_colour "$magenta" ||
    { why="the picture is not shown after the program was started again"; return 1; }
  find_window '^Tool Palette' || { why="the tool palette is not shown"; return 1; }
  palette_window=$FOUND
  take_picture "$1"
}

# Trials (QTX_PROCESS_TRIALS=N, after the rows): Falling Leaves double-
# clicked in the palette on the large picture and stopped N times at a random
# moment of its run (from a tenth to three quarters of the length of a first run
# left to its end and undone), by Esc or a letter typed into the palette's
# window, Esc in the main window or a click on its status bar in turn. The
# run must stop within a second of the input: the main window's progress bar
# at rest again and the picture as before (the time until the program's
# processor time is flat, under a third of a processor in every tenth of a
# second, is reported beside it: the palette rolled up and the windows drawn
# again count there). A trial whose input came after the run's end (the
# leaves added) is undone and not counted.
busy_until_flat() {  # busy_until_flat <from>: LAST_BUSY, the end of the last busy tenth
  local prev ticks t
  prev=$(cpu_ticks "$first") || return 1
  LAST_BUSY=$1
  while :; do
    sleep 0.1
    ticks=$(cpu_ticks "$first") || return 1
    stamp
    t=$NOW
    [ $((ticks - prev)) -lt $((clock_ticks * 3 / 100)) ] || LAST_BUSY=$t
    prev=$ticks
    [ $((t - LAST_BUSY)) -lt 1500 ] || return 0
    [ $((t - $1)) -lt 60000 ] || return 1
  done
}
# After a trial's input (given at $1): how long until the run showed itself
# stopped, the progress bar at rest again and the part $2 of the screen as
# before ($3): took, at most 5 s. Then the wait until the program's
# processor time is flat (LAST_BUSY).
stopped_after() {  # stopped_after <from> <part> <its digest before>
  until bar_empty && [ "$(screen_digest "$2")" = "$3" ]; do
    stamp
    [ $((NOW - $1)) -lt 5000 ] || break
  done
  stamp
  took=$((NOW - $1))
  # (Busy or not before, the program's processor time is looked at from the
  # moment the stop showed.)
  busy_until_flat "$NOW"
}
stop_trials() {  # stop_trials <count>
  local n=$1 i length delay input t0 took stopped=0 late=0 slow=0 before run_elapsed running after
  take_picture large || return 1
  save_picture large before || return 1
  at_rest || return 1
  before=$(screen_digest "$inner")
  leaves_double_click || return 1
  stamp
  t0=$NOW run_elapsed=$((NOW - run_began))
  # The part of the picture left of the palette, which is open while the
  # run goes on and its input comes.
  [[ $inner =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || { why="the picture's place is not known"; return 1; }
  local strip_w=${BASH_REMATCH[1]} strip
  frame_of "$palette_window" || return 1
  [ $((FX - BASH_REMATCH[3])) -ge "$strip_w" ] || strip_w=$((FX - BASH_REMATCH[3]))
  [ "$strip_w" -ge 40 ] || { why="the palette covers the picture"; return 1; }
  strip="${strip_w}x${BASH_REMATCH[2]}+${BASH_REMATCH[3]}+${BASH_REMATCH[4]}"
  busy_until_flat "$((t0 - run_elapsed))" || { why="the first run of Falling Leaves does not end"; return 1; }
  length=$((LAST_BUSY - t0 + run_elapsed))
  keys_to "$main" ctrl+z || return 1
  at_rest || return 1
  [ "$(screen_digest "$inner")" = "$before" ] || { why="the first run's undo does not bring the picture back"; return 1; }
  local strip_before
  strip_before=$(screen_digest "$strip")
  echo "        trials: a run of Falling Leaves takes about $(seconds "$length") here"
  for ((i = 0; i < n; i++)); do
    at_rest || return 1
    keep_bar || { why="the main window's status bar is not found"; return 1; }
    leaves_double_click || return 1
    stamp
    run_elapsed=$((NOW - run_began))
    delay=$((length * (10 + RANDOM % 66) / 100 - run_elapsed))
    [ "$delay" -gt 0 ] || delay=0
    [ "$delay" -ge 200 ] || delay=200
    delay=$((delay - 200))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    # The run not over as the input comes: the progress bar still running,
    # and the program busy in the fifth of a second before.
    # (The window that takes a key has the keyboard first: its activation
    # through the window manager takes a while on a busy machine.)
    local target=$palette_window ticks0 ticks1
    [ $((i % 4)) != 2 ] || target=$main
    is_active "$target" || timeout 5 xdotool windowactivate --sync "$target" >/dev/null 2>&1
    ticks0=$(cpu_ticks "$first") || return 1
    sleep 0.2
    delay=$((delay + 200))
    ticks1=$(cpu_ticks "$first") || return 1
    running=1
    ! bar_empty && [ $((ticks1 - ticks0)) -ge $((clock_ticks * 3 / 100)) ] || running=0
    case $((i % 4)) in
      0) input="Esc in the palette's window" && keys_to "$palette_window" Escape ;;
      1) input="a letter typed into the palette's window" && keys_to "$palette_window" q ;;
      2) input="Esc in the main window" && keys_to "$main" Escape ;;
      3) input="a click on the main window" && frame_of "$main" &&
        xdotool mousemove $((CX + 300)) $((CY + CH - 10)) click 1 ;;
    esac || { why="the input could not be given"; return 1; }
    stamp
    t0=$NOW
    # The bar still running once the input has gone to the window system:
    # the run was not over as the input came. (At rest already, the run
    # ended in the moment between the look above and the input.)
    after=1
    ! bar_empty || after=0
    stopped_after "$t0" "$strip" "$strip_before" || { why="the run goes on a minute after $input"; return 1; }
    at_rest || return 1
    if [ "$(screen_digest "$inner")" != "$before" ]; then
      if [ "$running" = 1 ] && [ "$after" = 1 ]; then
        echo "        trial $((i + 1)): $input at $(seconds $((delay + run_elapsed))), the run going on: not stopped, its texture added (undone)"
        slow=$((slow + 1)) stopped=$((stopped + 1))
      elif [ "$running" = 1 ]; then
        echo "        trial $((i + 1)): $input at $(seconds $((delay + run_elapsed))): the run ended just before it (the bar at rest as it came; undone, not counted)"
        late=$((late + 1))
      else
        echo "        trial $((i + 1)): $input at $(seconds $((delay + run_elapsed))) came after the run's end (undone, not counted)"
        late=$((late + 1))
      fi
      keys_to "$main" ctrl+z || return 1
      at_rest || return 1
      [ "$(screen_digest "$inner")" = "$before" ] || { why="the undo does not bring the picture back"; return 1; }
      continue
    fi
    stopped=$((stopped + 1))
    if [ "$took" -gt 1000 ]; then
      slow=$((slow + 1))
      echo "        trial $((i + 1)): $input at $(seconds $((delay + run_elapsed))): the run went on $(seconds "$took") (more than a second; the program at rest after $(seconds $((LAST_BUSY - t0))))"
    else
      echo "        trial $((i + 1)): $input at $(seconds $((delay + run_elapsed))): stopped in $(seconds "$took") (the program at rest after $(seconds $((LAST_BUSY - t0))))"
    fi
  done
  echo "        trials: $((stopped - slow)) of $stopped stopped within a second ($late came after the run's end)"
  same_layers large || return 1
  [ "$slow" = 0 ] || { why="$slow of $stopped runs went on more than a second after the input"; return 1; }
}
# The same for the resynthesizer on 4000 x 3000 (QTX_PROCESS_TRIALS_RESYNTH=N):
# its Generate answered Yes, then Esc, Alt+F4 or its frame's close box in turn
# at a random moment of the first 6 s of its run (its preparation and the
# first passes): the window goes, the progress bar is at rest and the
# picture as before within a second.
resynth_trials() {  # resynth_trials <count>
  local n=$1 i delay input t0 took slow=0 before w
  take_picture huge || return 1
  save_picture huge before || return 1
  at_rest || return 1
  before=$(screen_digest "$inner")
  for ((i = 0; i < n; i++)); do
    at_rest || return 1
    keep_bar || { why="the main window's status bar is not found"; return 1; }
    opens "Resynthesizer" '^Resynthesizer$' menu_keys alt+i Home r r Return || return 1
    w=$W
    wait_until 10 is_active "$w" || { why="the resynthesizer does not have the keyboard"; return 1; }
    resynthesize || return 1
    delay=$((RANDOM % 6000))
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    look_at_window "$w" || { why="the resynthesizer is gone before the close"; return 1; }
    case $((i % 3)) in
      0) input="Esc" && keys_to "$w" Escape ;;
      1) input="Alt+F4" && keys_to "$w" alt+F4 ;;
      2) input="its frame's close box" && click_close_box "$w" ;;
    esac || { why="the input could not be given"; return 1; }
    stamp
    t0=$NOW SENT=$NOW
    gone_in_time "$w" || return 1
    stopped_after "$t0" "$inner" "$before" || { why="the run goes on a minute after $input"; return 1; }
    at_rest || return 1
    [ "$(screen_digest "$inner")" = "$before" ] || { why="trial $((i + 1)): the picture changed"; return 1; }
    if [ "$took" -gt 1000 ]; then
      slow=$((slow + 1))
      echo "        trial $((i + 1)): $input $(seconds "$delay") into the run: the window went in $(seconds "$TOOK"), the run ended in $(seconds "$took") (more than a second; the program at rest after $(seconds $((LAST_BUSY - t0))))"
    else
      echo "        trial $((i + 1)): $input $(seconds "$delay") into the run: the window went in $(seconds "$TOOK"), the run ended in $(seconds "$took") (the program at rest after $(seconds $((LAST_BUSY - t0))))"
    fi
  done
  echo "        trials: $((n - slow)) of $n stopped within a second"
  same_layers huge || return 1
  [ "$slow" = 0 ] || { why="$slow of $n runs went on more than a second after the input"; return 1; }
}

interrupted_table() {
  mkdir -p "$work/interrupted"
  find_window '^Tool Palette' || { why="the tool palette is not shown"; return 1; }
  palette_window=$FOUND
  checkerboard "$work/interrupted/medium.png" 1000x1000 "$cyan"
  checkerboard "$work/interrupted/large.png" 2500x2500 "$yellow"
  checkerboard "$work/interrupted/huge.png" 4000x3000 "$green"
  local row picture current="" failed=0 stuck=0 begin result colour what way
  for row in "${interrupted_rows[@]}"; do
    # (QTX_PROCESS_ROWS: only the rows that match it.)
    [[ -z ${QTX_PROCESS_ROWS:-} || $row =~ $QTX_PROCESS_ROWS ]] || continue
    picture=${row%%|*}
    if [ "$picture" != "$current" ]; then
      [ -z "$current" ] || same_layers "$current" || failed=1
      take_picture "$picture" || return 1
      save_picture "$picture" before || return 1
      current=$picture
    fi
    stamp
    begin=$NOW
    IFS='|' read -r _ what _ _ _ way <<<"$row"
    case $way in
      alt+F4) way="Alt+F4" ;;
      frame) way="its frame's close box" ;;
      button*) way=${way#button } way=${way%% *} ;;
      palette) way="a click on another tool of the palette" ;;
      main) way="Esc in the main window" ;;
      "last palette q") way="a letter typed into the palette's window in its last phase," ;;
      "last main") way="a click on the main window in its last phase," ;;
      help) way="F1, then the help's Alt+F4," ;;
      language) way="a switch of language" ;;
    esac
    interrupted_row "$row"
    result=$?
    # A last phase that showed only after the run's end (a busy machine
    # draws the texture late): its texture undone, the row given again, twice
    # at most; then the row is noted as not caught on this machine (what the
    # input does in the run's other phases the rows and trials before show).
    local again=0
    while [ $result -eq 3 ] && [ $again -lt 2 ]; do
      again=$((again + 1))
      keys_to "$main" ctrl+z && at_rest || { result=2; break; }
      interrupted_row "$row"
      result=$?
      [ $result -ne 0 ] || NOTES+="${NOTES:+; }its last phase caught at the try $((again + 1))"
    done
    if [ $result -eq 3 ]; then
      echo "        (not caught: $what, $way: $why, three times; undone)"
      keys_to "$main" ctrl+z && at_rest || result=2
      [ $result -eq 2 ] || continue
    fi
    stamp
    if [ $result -eq 0 ]; then
      echo "        ok      $what, $way mid-run${TOOK:+: went in $(seconds "$TOOK")} ($(seconds $((NOW - begin))))${NOTES:+ ($NOTES)}"
      stuck=0
      continue
    fi
    failed=1
    [ $result -eq 2 ] && FAULTS+="${FAULTS:+; }$why"
    echo "        FAILED  $what, $way mid-run: $FAULTS ($(seconds $((NOW - begin))))"
    [ $result -eq 2 ] || { stuck=0; continue; }
    # Twice in a row is the test's own trouble, not a row's.
    [ $stuck = 0 ] || { why="$what, $way mid-run: $why (the row before could not go on either)"; return 1; }
    stuck=1
    echo "        (the program is started again for the rows that follow)"
    start_again "$current" || return 1
  done
  [ -z "$current" ] || same_layers "$current" || failed=1
  if [ -n "${QTX_PROCESS_TRIALS:-}" ]; then
    stop_trials "$QTX_PROCESS_TRIALS" || { echo "        FAILED  trials: $why"; failed=1; }
    current=large
  fi
  if [ -n "${QTX_PROCESS_TRIALS_RESYNTH:-}" ]; then
    resynth_trials "$QTX_PROCESS_TRIALS_RESYNTH" || { echo "        FAILED  resynthesizer trials: $why"; failed=1; }
    current=huge
  fi
  expected_recent="$work/interrupted/$current-after.qtx"
  close_mid_generation
  result=$?
  if [ $result -eq 0 ]; then
    echo "        ok      the program's close mid-generation: went in $(seconds "$TOOK")${NOTES:+ ($NOTES)}"
  else
    failed=1
    [ $result -eq 2 ] && FAULTS+="${FAULTS:+; }$why"
    echo "        FAILED  the program's close mid-generation: $FAULTS"
  fi
  palette_window=""
  [ $failed = 0 ] || { why="a run interrupted broke a promise (the rows above)"; return 1; }
  # Started again, for the close that ends every case.
  start_program "$home"
  first=$pid
  wait_until 60 welcome_shown || { why="no welcome window after the restart"; return 1; }
  wait_until 10 main_window || { why="no single main window after the restart"; return 1; }
}

# ---------------------------------------------------------------- the cases

cases=(
  # name      picture     step
  "picture    120x90      none"
  "modal      120x90      modal"
  "tiled      120x90      tiled"
  "keys       120x90      keys"
  "handover   120x90      handover"
  "generate   3000x3000   generate"
  "palette    120x90      palette"
  "placement  120x90      placement"
  "typed      200x100     typed"
  "closing    160x120     closing"
  "corners    120x90      corners"
  "library    120x90      library"
  "gallery    120x90      gallery"
  "boxes      120x90      boxes"
  "minimise   120x90      minimise"
  "interrupted 200x100    interrupted"
)

failed=0 ran=0
for row in "${cases[@]}"; do
  read -r name size step <<<"$row"
  # QTX_PROCESS_CASE=name runs that case alone, QTX_PROCESS_SKIP="name ..."
  # all but those.
  [ -z "${QTX_PROCESS_CASE:-}" ] || [ "$name" = "$QTX_PROCESS_CASE" ] || continue
  [[ " ${QTX_PROCESS_SKIP:-} " != *" $name "* ]] || continue
  begin=$SECONDS ran=$((ran + 1)) case_begin=$SECONDS steps=0 starts=0 over_limit=""
  : >"$work/waits"
  if run_case "$name" "$size" "$step" && [ -z "$over_limit" ]; then
    echo "ok      $name ($((SECONDS - begin)) s, $steps steps)"
  else
    failed=1
    [ -z "$over_limit" ] || why="$over_limit (the last fault seen: ${why:-none})"
    echo "FAILED  $name: $why ($((SECONDS - begin)) s, $steps steps)"
    echo "        last lines of the program's output:"
    if [ -s "$log" ]; then tail -n 15 "$log" | sed 's/^/          /'; else echo "          (none)"; fi
  fi
  if [ -s "$work/waits" ]; then
    echo "        the long waits of $name ($(wc -l <"$work/waits") of them; the longest first):"
    sort -rn "$work/waits" | head -n 12 | sed 's/^/          /'
  fi
  # Whatever a failed case left running goes before the next starts.
  for p in "${started_pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  wait "${started_pids[@]}" 2>/dev/null
  started_pids=()
done
# A case asked for by a name no case has is a fault of the caller, not a pass.
[ "$ran" -gt 0 ] || { echo "FAILED: no case of the table is named \"${QTX_PROCESS_CASE:-}\""; failed=1; }
exit $failed
