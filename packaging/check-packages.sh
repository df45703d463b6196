#!/usr/bin/env bash
# Checks the release packages as a user would meet them:
#   - the .deb passes lintian without an error, installs, runs, carries both
#     manual pages, and removes cleanly (with dpkg when run as root, else
#     unpacked into a scratch root);
#   - its Japanese manual page, as man-db shows it in a Japanese UTF-8
#     locale, has no stray half-width spaces (a line break in the page's
#     source turns into one in the middle of Japanese text);
#   - no line of either manual page, as man-db shows it 80 columns wide, is
#     wider than that (the examples' lines included);
#   - the Windows zip holds its files at its top, so that Explorer's
#     "Extract All" unpacks them into one folder, named after the zip;
#   - it unpacks to the Windows program, which under Wine writes the same
#     report as the Linux program for the worked example (CR LF aside) and
#     shows the project's version details and the page's icon in each size
#     Explorer shows through the Windows API, and to the guides and license
#     as text files with CR LF line ends, which name no file the zip lacks;
#   - the site zip holds the page exactly as built, in a folder of its own,
#     with its publishing guides beside it, which say to serve it over HTTPS.
# Usage: packaging/check-packages.sh   (after the test build and the three
# package workflows: package-deb, package-windows, package-site)
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(skirmcast VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build/packages/skirmcast_${version}_amd64.deb
zip=build/packages/skirmcast-${version}-win64.zip
site=build/packages/skirmcast-${version}-site.zip
linux=build/test/skirmcast
for file in "$deb" "$zip" "$site" "$linux" build/web/site/index.html; do
  [ -f "$file" ] || { echo "check-packages: $file is missing" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-packages: $*" >&2; exit 1; }

echo "== $deb"
lintian --fail-on error --display-info "$deb"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "the package names no dependency on the C library"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "the package's section is not utils"
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/skirmcast ./usr/share/man/man1/skirmcast.1.gz ./usr/share/man/ja/man1/skirmcast.1.gz \
            ./usr/share/doc/skirmcast/copyright ./usr/share/doc/skirmcast/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || fail "$path is not in the package"
done
if [ "$(id -u)" = 0 ]; then
  dpkg -i "$deb"
  banner=$(/usr/bin/skirmcast -h)
  banner=${banner%%$'\n'*}
  [[ $banner == "skirmcast $version - "* ]] || fail "the installed program does not run: $banner"
  dpkg -r skirmcast
  [ ! -e /usr/bin/skirmcast ] || fail "the program is still there after removal"
  [ ! -e /usr/share/man/ja/man1/skirmcast.1.gz ] || fail "the Japanese manual page is still there after removal"
  ! dpkg -s skirmcast >/dev/null 2>&1 || dpkg -s skirmcast | grep -q 'Status: deinstall' || fail "the package is still installed"
else
  echo "not root: unpacking into a scratch root instead of installing"
  dpkg-deb -x "$deb" "$scratch/root"
  banner=$("$scratch/root/usr/bin/skirmcast" -h)
  banner=${banner%%$'\n'*}
  [[ $banner == "skirmcast $version - "* ]] || fail "the unpacked program does not run: $banner"
fi

echo "== the Japanese manual page as man shows it"
command -v man >/dev/null || fail "man is missing (apt-get install man-db)"
# A locale of our own, so that the check needs no change to the system's.
locales=$scratch/locales
mkdir -p "$locales"
localedef -i ja_JP -f UTF-8 "$locales/ja_JP.UTF-8" >/dev/null 2>&1 || true
[ "$(LOCPATH=$locales LC_ALL=ja_JP.UTF-8 locale charmap 2>/dev/null)" = UTF-8 ] ||
  fail "cannot make the ja_JP.UTF-8 locale (apt-get install locales)"
dpkg-deb -x "$deb" "$scratch/pages"
japanese='[\p{Han}\p{Hiragana}\p{Katakana}ー（）「」・〜、。]'
# At a terminal's width, and wide enough that no line is broken, so that a
# space is seen wherever groff puts one.
for width in 80 1000; do
  shown=$scratch/man-$width.txt
  LOCPATH=$locales LC_ALL=ja_JP.UTF-8 MANPATH=$scratch/pages/usr/share/man MANWIDTH=$width MANPAGER=cat \
    man -L ja skirmcast >"$shown" 2>"$scratch/man.err" || fail "man failed: $(cat "$scratch/man.err")"
  [ ! -s "$scratch/man.err" ] || fail "man warned at width $width: $(cat "$scratch/man.err")"
  grep -q '^名前' "$shown" || fail "man did not show the Japanese page"
  grep -q "skirmcast $version" "$shown" || fail "the Japanese page does not carry version $version"
  # A space after a Japanese comma or full stop, or a single space between
  # two Japanese characters (the report's columns, in the example, have more).
  stray=$(LC_ALL=C.UTF-8 grep -noP "[、。] +|$japanese $japanese" "$shown" || true)
  [ -z "$stray" ] || fail "stray spaces in the Japanese manual page at width $width:"$'\n'"$stray"
done

echo "== both manual pages fit a terminal 80 columns wide"
# A line wider than the terminal wraps, the examples' columns with it. Wide
# (Japanese) characters take two columns, as wc -L counts them in a UTF-8
# locale.
LOCPATH=$locales LC_ALL=ja_JP.UTF-8 MANPATH=$scratch/pages/usr/share/man MANWIDTH=80 MANPAGER=cat \
  man -L ja skirmcast >"$scratch/man-ja.txt" 2>"$scratch/man.err" || fail "man failed: $(cat "$scratch/man.err")"
LOCPATH=$locales LC_ALL=ja_JP.UTF-8 MANPATH=$scratch/pages/usr/share/man MANWIDTH=80 MANPAGER=cat \
  man -L en skirmcast >"$scratch/man-en.txt" 2>"$scratch/man.err" || fail "man failed: $(cat "$scratch/man.err")"
grep -q '^NAME' "$scratch/man-en.txt" || fail "man did not show the English page"
for language in ja en; do
  wide=
  while IFS= read -r line; do
    columns=$(printf '%s\n' "$line" | LOCPATH=$locales LC_ALL=ja_JP.UTF-8 wc -L)
    [ "$columns" -le 80 ] || wide+="$columns: $line"$'\n'
  done <"$scratch/man-$language.txt"
  [ -z "$wide" ] || fail "lines of the manual page ($language) wider than 80 columns:"$'\n'"$wide"
done

echo "== $zip"
# Explorer's "Extract All" makes a folder named after the zip and unpacks
# into it: the files must stand at the zip's top, not in a folder of their
# own, or the folder comes twice.
nested=$(cmake -E tar tf "$zip" | grep / || true)
[ -z "$nested" ] || fail "the zip holds folders, which Extract All would put inside its own:"$'\n'"$nested"
folder=$scratch/skirmcast-${version}-win64
mkdir "$folder"
(cd "$folder" && cmake -E tar xf "$OLDPWD/$zip")
for name in skirmcast.exe LICENSE.txt README.txt README.ja.txt; do
  [ -f "$folder/$name" ] || fail "$name is not in the zip"
done
for name in LICENSE.txt README.txt README.ja.txt; do
  grep -q $'\r$' "$folder/$name" || fail "$name has no CR LF line ends"
done
for name in README.txt README.ja.txt; do
  [ "$(head -c 3 "$folder/$name" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$name has no byte-order mark"
  grep -q "skirmcast $version" "$folder/$name" || fail "$name does not name version $version"
  for named in $(grep -aoE '\b(README|LICENSE)[A-Za-z.]*\b' "$folder/$name" | sort -u); do
    [ -f "$folder/$named" ] || fail "$name refers to $named, which the zip does not hold"
  done
done

wine=$(command -v wine64 || command -v /usr/lib/wine/wine64 || command -v wine || true)
[ -n "$wine" ] || fail "Wine is missing (apt-get install wine64)"
export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
args=(-m 3 -a 'aabac.[bc]a')
"$linux" "${args[@]}" > "$scratch/linux.txt"
"$wine" "$folder/skirmcast.exe" "${args[@]}" > "$scratch/windows.txt"
grep -q $'\r$' "$scratch/windows.txt" || fail "the Windows program wrote no CR LF line ends"
tr -d '\r' < "$scratch/windows.txt" | cmp - "$scratch/linux.txt" || fail "the Windows program's report differs"

# What Explorer shows under Properties, read back as Windows reads it.
x86_64-w64-mingw32-g++-posix -std=c++20 -municode -O1 -static -o "$scratch/version_info.exe" \
  tests/windows_version_info.cpp -lversion -lgdi32
"$wine" "$scratch/version_info.exe" "$folder/skirmcast.exe" | tr -d '\r' > "$scratch/details.txt" ||
  fail "the program's version details or icon cannot be read: $(cat "$scratch/details.txt")"
copyright=$(grep -m1 '^Copyright ' LICENSE)
# Each size Explorer shows must be an image of its own in the icon, the very
# bytes of that size's image in the icon file.
icons=()
ico=packaging/windows/skirmcast.ico
for ((i = 0; i < $(od -An -tu2 -j4 -N2 "$ico"); i++)); do
  size=$(od -An -tu1 -j$((6 + 16 * i)) -N1 "$ico")
  size=$((size == 0 ? 256 : size))
  bytes=$(od -An -tu4 -j$((6 + 16 * i + 8)) -N4 "$ico")
  icons+=("Icon $size=${size}x$size $((bytes))")
done
[ ${#icons[@]} = 4 ] || fail "$ico holds ${#icons[@]} images, not the four sizes 16, 32, 48 and 256"
for line in "FileVersion#=$version.0" "ProductName=skirmcast" "ProductVersion=$version" "FileVersion=$version" \
            "LegalCopyright=$copyright" "${icons[@]}"; do
  grep -qxF "$line" "$scratch/details.txt" || fail "the program's details lack «$line»:"$'\n'"$(cat "$scratch/details.txt")"
done
grep -qE '^FileDescription=.{10,}' "$scratch/details.txt" || fail "the program has no description"

echo "== $site"
# The guides and the license at the top, beside the folder to publish; the
# folder is the page exactly as built, every file of it.
listing=$(cmake -E tar tf "$site" | sort)
stray=$(grep -vxE 'README\.txt|README\.ja\.txt|LICENSE\.txt|site/.*' <<<"$listing" || true)
[ -z "$stray" ] || fail "the site zip holds more than the site folder and its guides:"$'\n'"$stray"
published=$scratch/skirmcast-${version}-site
mkdir "$published"
(cd "$published" && cmake -E tar xf "$OLDPWD/$site")
diff -r "$published/site" build/web/site >/dev/null || fail "the site zip's folder is not the page as built"
for name in README.txt README.ja.txt; do
  [ -f "$published/$name" ] || fail "$name is not in the site zip"
  [ "$(head -c 3 "$published/$name" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "the site zip's $name has no byte-order mark"
  grep -q $'\r$' "$published/$name" || fail "the site zip's $name has no CR LF line ends"
  grep -q "skirmcast $version" "$published/$name" || fail "the site zip's $name does not name version $version"
  grep -q 'HTTPS' "$published/$name" || fail "the site zip's $name does not say to serve the page over HTTPS"
  for named in $(grep -aoE '\b(README|LICENSE)[A-Za-z.]*\b' "$published/$name" | sort -u); do
    [ -f "$published/$named" ] || fail "the site zip's $name refers to $named, which the zip does not hold"
  done
done
echo "packages checked"
