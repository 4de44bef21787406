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
# A registry that fails for a moment does not fail the run: three tries, with a pause between.
tries=3
for try in $(seq 1 "$tries"); do
  if (cd "$target" && npm ci --no-audit --no-fund --loglevel=error); then
    break
  fi
  if ((try == tries)); then
    echo "addon-sdk: npm ci failed $tries times" >&2
    exit 1
  fi
  pause=$((try * 15))
  echo "addon-sdk: npm ci failed (try $try of $tries); trying again in $pause s" >&2
  sleep "$pause"
done
# Written last, so an interrupted install is retried on the next run.
cp "$here/package-lock.json" "$stamp"
echo "addon-sdk: done"
