#!/usr/bin/env bash
# Builds the Windows program with MinGW-w64 and runs the end-to-end suite
# against it under Wine: the same byte-for-byte checks as the Linux build,
# with the CR LF line ends of Windows text mode, and whole reports against
# the literal reference program.
# Then the console path as far as Wine has one: run from a UTF-8 terminal,
# Wine gives the program a console of its own, as a double-click in Explorer
# does, so it must be the run companion: show the glance as Japanese,
# take battles key by key, end on q or Ctrl-C without waiting, and keep the
# record under LOCALAPPDATA for the next run. Run from cmd it is the
# one-shot program: it prompts, writes the report and ends by itself.
# Needs the tests' build (cmake --workflow --preset test).
set -euo pipefail
cd "$(dirname "$0")/.."

wine=${WINE:-}
if [ -z "$wine" ]; then
  for candidate in wine64 /usr/lib/wine/wine64 wine; do
    if command -v "$candidate" >/dev/null; then
      wine=$(command -v "$candidate")
      break
    fi
  done
fi
if [ -z "$wine" ] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "windows_e2e.sh: Wine or the MinGW-w64 compiler is missing" >&2
  echo "windows_e2e.sh: apt-get install wine64 g++-mingw-w64-x86-64-posix" >&2
  exit 1
fi
wineserver=$(dirname "$wine")/wineserver
command -v "$wineserver" >/dev/null || wineserver=wineserver

cmake --workflow --preset windows
suites=(build/test/tests/skirmcast_e2e_tests build/test/tests/skirmcast_reference_tests)
for suite in "${suites[@]}"; do
  [ -x "$suite" ] || { echo "windows_e2e.sh: build the tests first (cmake --workflow --preset test)" >&2; exit 1; }
done

# A prefix of our own, and a server kept running so that each of the many
# short runs does not start Wine afresh.
export WINEPREFIX=$PWD/build/wineprefix
export WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -p
trap '"$wineserver" -k || true' EXIT
# The first start fills the prefix and talks about it on stderr.
"$wine" build/windows/skirmcast.exe -h >/dev/null 2>&1 || true

export SKIRMCAST_EXE=build/windows/skirmcast.exe SKIRMCAST_WRAPPER=$wine SKIRMCAST_CRLF=1
for suite in "${suites[@]}"; do
  "$suite"
done

# A person at the console: keys typed only once the program shows it is
# ready, as a person would, so that Wine's console has taken over the
# terminal. Double-clicked (a console of its own), the program is the run
# companion; the record it keeps lands in the prefix's LOCALAPPDATA.
command -v script >/dev/null || { echo "windows_e2e.sh: script (util-linux) is missing" >&2; exit 1; }
console=$(mktemp -d)
trap '"$wineserver" -k || true; rm -rf "$console"' EXIT
kept="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/skirmcast"
rm -rf "$kept"
mkfifo "$console/keys"
exec 3<>"$console/keys"
# What the terminal shows, without the console's cursor controls; flat, for
# texts that Wine's console breaks at the edge of its screen.
screen() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$console/screen"; }
flat() { screen | tr -d '\r\n'; }
session=
wait_for() {
  for _ in $(seq 120); do
    flat | grep -qF "$1" && return 0
    sleep 0.5
  done
  echo "windows_e2e.sh: the console never showed: $1" >&2
  screen >&2
  [ -z "$session" ] || kill "$session" 2>/dev/null || true
  exit 1
}
# Waits for the console program to end by itself.
wait_end() {
  for _ in $(seq 60); do
    kill -0 "$session" 2>/dev/null || { wait "$session" || true; return 0; }
    sleep 0.5
  done
  echo "windows_e2e.sh: $1" >&2
  kill "$session" 2>/dev/null || true
  exit 1
}
start() {
  : >"$console/screen"
  LC_ALL=C.UTF-8 LANG=C.UTF-8 script -qfec "stty cols 80 rows 24; $1" /dev/null <&3 >"$console/screen" 2>&1 &
  session=$!
}
record_is() {
  [ "$(od -An -c "$kept/record.txt" | tr -d ' \n')" = "$(printf 'skirmcast record 1\n%s\n' "$1" | od -An -c | tr -d ' \n')" ] ||
    { echo "windows_e2e.sh: the kept record is not $1" >&2; od -c "$kept/record.txt" >&2 || true; exit 1; }
}

start "$wine build/windows/skirmcast.exe"
wait_for "候補数 65536件"
wait_for "Q: 終了"
printf 'CBCDADBCBAAB' >&3
wait_for "現在乱数位置: 0B99h  初期乱数位置: 0B8Dh"
wait_for "記録 12戦"
# Arrows are no battles; q ends it at once, with no Enter to press.
printf '\x1b[A\x1b[Dq' >&3
wait_end "the companion did not end on q"
record_is CBCDADBCBAAB
if flat | grep -qF "Enter キー"; then
  echo "windows_e2e.sh: the companion asked for Enter" >&2
  exit 1
fi

# Reopened from cmd with --live, it goes on with the same run; Ctrl-C,
# a key to it, ends it as q does.
start "$wine cmd /c 'build\\windows\\skirmcast.exe' --live -b 3"
wait_for "記録 12戦"
printf '\x7f' >&3
wait_for "記録 11戦"
# A wipe-out: back at the initial position, and kept with the record.
printf '/' >&3
wait_for "現在乱数位置: 0B8Dh  初期乱数位置: 0B8Dh"
wait_for "A A /"
printf '\x03' >&3
wait_end "the companion did not end on Ctrl-C"
record_is CBCDADBCBAA/

# Run from cmd without a pattern, it is the one-shot program: it asks for
# the pattern, writes the report, and ends without waiting.
start "$wine cmd /c 'build\\windows\\skirmcast.exe' -m 1 -b 0"
wait_for "敵出現パターンを入力してください (例: aabac.[bc]a):"
printf 'AAB\r' >&3
for line in "入力出現パターン:" "No.1: 現在乱数位置: 0018h, 初期乱数位置: 0015h" "候補数: 2265件"; do
  wait_for "$line"
done
wait_end "run from cmd, the program did not end by itself"
if flat | grep -qF "Enter キー"; then
  echo "windows_e2e.sh: run from cmd, the program asked for Enter" >&2
  exit 1
fi
session=

# Started from cmd, the console is cmd's too: no waiting, nothing to press.
LC_ALL=C.UTF-8 LANG=C.UTF-8 timeout 120 script -qfec "$wine cmd /c 'build\windows\skirmcast.exe' -m 1 -b 0 AAB" \
  /dev/null </dev/null >"$console/screen" 2>&1 ||
  { echo "windows_e2e.sh: run from cmd, the program did not end by itself" >&2; screen >&2; exit 1; }
screen | grep -qF "候補数: 2265件" || { echo "windows_e2e.sh: run from cmd, no report" >&2; screen >&2; exit 1; }
if screen | grep -qF "Enter キー"; then
  echo "windows_e2e.sh: run from cmd, the program asked for Enter" >&2
  exit 1
fi

# A report of many batches through the console: a character cut between two
# of the writer's batches must still arrive whole. Wine's console draws some
# spaces as cursor moves, so spaces are left out of the comparison; the
# reference is the Linux build's exact bytes, converted by iconv.
LC_ALL=C.UTF-8 LANG=C.UTF-8 timeout 300 script -qfec "$wine cmd /c 'build\windows\skirmcast.exe' -m 400 -a aab" \
  /dev/null </dev/null >"$console/screen" 2>&1 ||
  { echo "windows_e2e.sh: a long report to the console did not end" >&2; exit 1; }
build/test/skirmcast -m 400 -a aab | iconv -f CP932 -t UTF-8 | tr -d ' ' >"$console/expected"
[ "$(wc -c <"$console/expected")" -gt 100000 ] || { echo "windows_e2e.sh: the long report is too short" >&2; exit 1; }
screen | tr -d '\r ' | cmp - "$console/expected" >/dev/null ||
  { echo "windows_e2e.sh: a long report reached the console changed" >&2; exit 1; }

# The user's own bytes in a console: a pattern typed in the system's code
# page (932 in a Japanese locale) comes back as typed, caret under the bad
# character, while the program's texts come through as UTF-8.
localedef -i ja_JP -f UTF-8 "$console/ja_JP.UTF-8" >/dev/null 2>&1 || true
[ "$(LOCPATH=$console LC_ALL=ja_JP.UTF-8 locale charmap 2>/dev/null)" = UTF-8 ] ||
  { echo "windows_e2e.sh: cannot make the ja_JP.UTF-8 locale (apt-get install locales)" >&2; exit 1; }
LOCPATH=$console LC_ALL=ja_JP.UTF-8 timeout 120 script -qfec "$wine cmd /c 'build\windows\skirmcast.exe' AAあB" \
  /dev/null </dev/null >"$console/screen" 2>&1 || true
shown=$(screen | tr -d '\r')
[[ $shown == *$'敵出現パターン文字列が不正です\nAAあB\n  ^'* ]] ||
  { echo "windows_e2e.sh: the console did not show the typed pattern as typed" >&2; screen >&2; exit 1; }
echo "windows_e2e.sh: double-clicked it was the companion and kept its record; reopened it went on past a wipe-out;"
echo "windows_e2e.sh: from cmd it prompted and did not wait; a long report came whole; a typed pattern came back as typed"
