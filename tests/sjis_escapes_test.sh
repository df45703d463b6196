#!/bin/sh
# tools/sjis-escapes.sh against the stored texts: every comment of
# src/text/messages.hpp that stands right above a string literal is that
# literal's text, so the tool, given the comment, must make the literal byte
# for byte. A wrong escape in the header, a comment that says something else,
# or a fault in the tool fails here. Then the tool's other duties: escaping
# the C string's own characters, and naming a character that the table
# lacks with its row.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tool=$root/tools/sjis-escapes.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() {
  printf 'sjis_escapes_test: %s\n' "$*" >&2
  failed=1
}

tab=$(printf '\t')
awk 'previous ~ /^ *\/\/ / && $0 ~ /^ *"/ {
       text = previous; sub(/^ *\/\/ /, "", text); print text "\t" $0
     }
     { previous = $0 }' "$root/src/text/messages.hpp" >"$scratch/pairs"
pairs=0
while IFS=$tab read -r text literal; do
  # The literal as written, without the template argument's end.
  literal=$(printf '%s\n' "$literal" | sed -e 's/^ *//' -e 's/>();$//')
  case $literal in
    *'\n"') made=$(printf '%s\n' "$text" | "$tool" | tail -n 1) ;;
    *) made=$("$tool" "$text" | tail -n 1) ;;
  esac
  made=$(printf '%s\n' "$made" | sed -e 's/^ *//')
  [ "$made" = "$literal" ] || fail "«$text» makes $made, the header holds $literal"
  pairs=$((pairs + 1))
done <"$scratch/pairs"
# Every text of the header with a Japanese character has its comment.
[ "$pairs" -ge 25 ] || fail "only $pairs texts with their comments found in messages.hpp"

# The C string's own characters.
made=$("$tool" 'a"b\c' | tail -n 1)
[ "$made" = '    "a\"b\\c"' ] || fail "quotes and backslashes come out as $made"

# A character the table has: no complaint. One it lacks (猫 is 0x944C,
# U+732B, which no text of the program uses): its row, and status 1, with
# the literal all the same.
"$tool" '候補' >/dev/null 2>"$scratch/err" || fail "a text of known characters failed"
[ ! -s "$scratch/err" ] || fail "a text of known characters drew: $(cat "$scratch/err")"
status=0
"$tool" '猫候' >"$scratch/out" 2>"$scratch/err" || status=$?
[ "$status" = 1 ] || fail "a missing character gave status $status"
grep -qxF '    {0x944C, 0x732B},  // 猫' "$scratch/err" || fail "no table row for 猫: $(cat "$scratch/err")"
! grep -q '0x8CF3' "$scratch/err" || fail "候, which the table has, was named as missing"
grep -qxF '    "\224\114\214\363"' "$scratch/out" || fail "no literal beside the missing character's row"
# A character code page 932 has not.
status=0
"$tool" 'x😀' >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "a character outside code page 932 gave status $status"

[ $failed = 0 ] && echo "sjis-escapes: $pairs texts of messages.hpp made again, byte for byte"
exit $failed
