#!/usr/bin/env bash
# Installs the add-on SDK used by the catalogs integration tests into a folder outside the
# sources (default /var/cache/nortavine/addon-sdk). Quick when the installed lock matches.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
target=${1:-/var/cache/nortavine/addon-sdk}
stamp="$target/.installed-lock"

mkdir -p "$target"
if [[ -d "$target/node_modules" ]] && cmp -s "$here/package-lock.json" "$stamp"; then
  echo "addon-sdk: up to date in $target"
  exit 0
fi

rm -f "$stamp"
cp "$here/package.json" "$here/package-lock.json" "$target/"
echo "addon-sdk: installing into $target"
(cd "$target" && npm ci --no-audit --no-fund --loglevel=error)
# Written last, so an interrupted install is retried on the next run.
cp "$here/package-lock.json" "$stamp"
echo "addon-sdk: done"
