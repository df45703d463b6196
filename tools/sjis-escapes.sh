#!/bin/sh
# Turns UTF-8 text into the form src/text/messages.hpp stores it in: a
# string literal of the Shift_JIS (code page 932) bytes, every byte of a
# double-byte character as a three-digit octal escape, under a comment that
# shows the text. Characters that the character table of
# src/text/message.hpp lacks are named on standard error with the rows to
# add there (in order of code); the program does not build until they are.
#
#   tools/sjis-escapes.sh '候補数: '       one text, as given
#   tools/sjis-escapes.sh < texts.txt     each line a text ending in \n
#
# Exit status: 0, or 1 when the table lacks a character, or 2 when the text
# holds a character that code page 932 has not.
set -eu
export LC_ALL=C
table=$(dirname "$0")/../src/text/message.hpp
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: >"$scratch/codes"

# One text: the comment (when the text is more than ASCII) and the literal.
# $1: the text in UTF-8; $2: "line" when the text ends a line.
emit() {
  if ! printf '%s' "$1" | iconv -f UTF-8 -t CP932 >"$scratch/bytes" 2>/dev/null; then
    echo "sjis-escapes: code page 932 has no character for some of: $1" >&2
    exit 2
  fi
  if LC_ALL=C grep -q '[^ -~]' "$scratch/bytes"; then
    printf '    // %s\n' "$1"
  fi
  od -An -v -tu1 "$scratch/bytes" | awk -v line="$2" -v codes="$scratch/codes" '
    function octal(b) { return sprintf("\\%03o", b) }
    { for (i = 1; i <= NF; i++) bytes[n++] = $i }
    END {
      out = ""
      for (i = 0; i < n; i++) {
        b = bytes[i]
        if (((b >= 129 && b <= 159) || (b >= 224 && b <= 252)) && i + 1 < n) {
          out = out octal(b) octal(bytes[i + 1])
          printf "%02X%02X\n", b, bytes[i + 1] >> codes
          i++
        } else if (b == 34) out = out "\\\""
        else if (b == 92) out = out "\\\\"
        else if (b >= 32 && b <= 126) out = out sprintf("%c", b)
        else out = out octal(b)
      }
      printf "    \"%s%s\"\n", out, line == "line" ? "\\n" : ""
    }'
}

if [ $# -gt 0 ]; then
  emit "$*" ""
else
  while IFS= read -r text || [ -n "$text" ]; do
    emit "$text" line
  done
fi

# The double-byte characters the table lacks, each once, as table rows.
for code in $(sort -u "$scratch/codes"); do
  grep -q "{0x$code," "$table" && continue
  high=$(printf '%d' "0x${code%??}")
  low=$(printf '%d' "0x${code#??}")
  # shellcheck disable=SC2059 # the format is the two bytes as octal escapes
  printf "$(printf '\\%03o\\%03o' "$high" "$low")" >"$scratch/character"
  point=$(iconv -f CP932 -t UTF-16BE "$scratch/character" | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F')
  printf '    {0x%s, 0x%s},  // %s\n' "$code" "$point" "$(iconv -f CP932 -t UTF-8 "$scratch/character")"
done >"$scratch/missing"
if [ -s "$scratch/missing" ]; then
  echo "sjis-escapes: add to the character table in src/text/message.hpp, in order of code:" >&2
  cat "$scratch/missing" >&2
  exit 1
fi
