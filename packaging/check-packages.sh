#!/usr/bin/env bash
# Checks the release packages as a user would meet them:
#   - the .deb passes lintian without an error, installs, runs, carries both
#     manual pages, and removes cleanly (with dpkg when run as root, else
#     unpacked into a scratch root);
#   - the zip unpacks to the Windows program, which under Wine writes the
#     same report as the Linux program for the worked example (CR LF aside),
#     and to text files with CR LF line ends.
# Usage: packaging/check-packages.sh   (after both package workflows)
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(skirmcast VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build/packages/skirmcast_${version}_amd64.deb
zip=build/packages/skirmcast-${version}-win64.zip
linux=build/release/skirmcast
for file in "$deb" "$zip" "$linux"; do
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

echo "== $zip"
(cd "$scratch" && cmake -E tar xf "$OLDPWD/$zip")
folder=$scratch/skirmcast-${version}-win64
for name in skirmcast.exe LICENSE.txt README.txt README.ja.txt; do
  [ -f "$folder/$name" ] || fail "$name is not in the zip"
done
for name in LICENSE.txt README.txt README.ja.txt; do
  grep -q $'\r$' "$folder/$name" || fail "$name has no CR LF line ends"
done
[ "$(head -c 3 "$folder/README.ja.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.ja.txt has no byte-order mark"

wine=$(command -v wine64 || command -v /usr/lib/wine/wine64 || command -v wine || true)
[ -n "$wine" ] || fail "Wine is missing (apt-get install wine64)"
export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all
mkdir -p "$WINEPREFIX"
args=(-m 3 -a 'aabac.[bc]a')
"$linux" "${args[@]}" > "$scratch/linux.txt"
"$wine" "$folder/skirmcast.exe" "${args[@]}" > "$scratch/windows.txt"
grep -q $'\r$' "$scratch/windows.txt" || fail "the Windows program wrote no CR LF line ends"
tr -d '\r' < "$scratch/windows.txt" | cmp - "$scratch/linux.txt" || fail "the Windows program's report differs"
echo "packages checked"
