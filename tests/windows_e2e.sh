#!/usr/bin/env bash
# Builds the Windows program with MinGW-w64 and runs the end-to-end suite
# against it under Wine: the same byte-for-byte checks as the Linux build,
# with the CR LF line ends of Windows text mode, and whole reports against
# the literal reference program.
# Then the console path as far as Wine has one: run from a UTF-8 terminal,
# Wine gives the program a console of its own, so it must prompt, show the
# report as Japanese through the console's wide-character interface, and
# wait for Enter before it ends.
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

# A person at the console: answers typed only once the program has asked,
# as a person would, so that Wine's console has taken over the terminal.
command -v script >/dev/null || { echo "windows_e2e.sh: script (util-linux) is missing" >&2; exit 1; }
console=$(mktemp -d)
trap '"$wineserver" -k || true; rm -rf "$console"' EXIT
mkfifo "$console/keys"
: >"$console/screen"
exec 3<>"$console/keys"
LC_ALL=C.UTF-8 LANG=C.UTF-8 script -qfec "$wine build/windows/skirmcast.exe -m 1 -b 0" /dev/null \
  <&3 >"$console/screen" 2>&1 &
session=$!
# What the terminal shows, without the console's cursor controls.
screen() { sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' "$console/screen"; }
wait_for() {
  for _ in $(seq 120); do
    screen | grep -qF "$1" && return 0
    sleep 0.5
  done
  echo "windows_e2e.sh: the console never showed: $1" >&2
  screen >&2
  kill "$session" 2>/dev/null || true
  exit 1
}
wait_for "敵出現パターンを入力してください (例: aabac.[bc]a):"
printf 'AAB\r' >&3
wait_for "Enter キーを押すとウィンドウを閉じます"
for line in "入力出現パターン:" "No.1: 現在乱数位置: 0018h, 初期乱数位置: 0015h" "候補数: 2265件"; do
  wait_for "$line"
done
if ! kill -0 "$session" 2>/dev/null; then
  echo "windows_e2e.sh: the program ended before Enter was pressed" >&2
  exit 1
fi
printf '\r' >&3
for _ in $(seq 60); do
  kill -0 "$session" 2>/dev/null || break
  sleep 0.5
done
if kill -0 "$session" 2>/dev/null; then
  echo "windows_e2e.sh: the program did not end after Enter" >&2
  kill "$session" 2>/dev/null || true
  exit 1
fi
wait "$session"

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
echo "windows_e2e.sh: the console prompted, showed the report as Japanese and waited for Enter;"
echo "windows_e2e.sh: from cmd it did not wait; a long report came whole; a typed pattern came back as typed"
