#!/usr/bin/env bash
# Installs a build into a staging prefix and checks what lands there: the
# program, which runs and names its version, and the manual pages (English
# and Japanese), which carry the same version and render without warnings.
# Usage: install_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage" >/dev/null
program=$stage/bin/skirmcast
pages=("$stage/share/man/man1/skirmcast.1" "$stage/share/man/ja/man1/skirmcast.1")
[ -x "$program" ] || { echo "not installed: bin/skirmcast"; exit 1; }
banner=$("$program" -h)
banner=${banner%%$'\n'*}
[ "${banner#skirmcast "$version" - }" != "$banner" ] || { echo "banner without version $version: $banner"; exit 1; }
named=$("$program" --version </dev/null)
[ "$named" = "skirmcast $version" ] || { echo "--version says: $named"; exit 1; }

for tool in groff mandoc; do
  command -v $tool >/dev/null || { echo "$tool is needed to check the manual pages (apt-get install groff-base mandoc)"; exit 1; }
done
for page in "${pages[@]}"; do
  [ -f "$page" ] || { echo "not installed: ${page#"$stage"/}"; exit 1; }
  grep -q "^\.TH SKIRMCAST 1 [0-9-]* \"skirmcast $version\"" "$page" || { echo "$page: no version $version"; exit 1; }
  warnings=$(groff -k -ww -man -Tutf8 -z "$page" 2>&1)
  [ -z "$warnings" ] || { echo "groff: $warnings"; exit 1; }
  mandoc -T lint "$page" || { echo "mandoc found faults in $page"; exit 1; }
done
echo "installed and checked"
