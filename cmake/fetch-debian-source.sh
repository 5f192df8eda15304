#!/usr/bin/env bash
# fetch-debian-source.sh DEST PKG=VERSION FILE:SHA256...
# Downloads a Debian source package into DEST through a private apt state, so the
# machine's own package lists are never touched. Files already present with the
# right checksum are kept: a rebuild needs no network.
set -euo pipefail
dest=$1; spec=$2; shift 2
mkdir -p "$dest"

all_present=1
for f in "$@"; do
  name=${f%%:*}; sum=${f##*:}
  if [ ! -f "$dest/$name" ] || ! echo "$sum  $dest/$name" | sha256sum -c --quiet - 2>/dev/null; then
    all_present=0
  fi
done
[ $all_present -eq 1 ] && exit 0

state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
mkdir -p "$state/parts" "$state/lists/partial" "$state/cache/archives/partial"
sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$state/parts/debian.sources"
: > "$state/sources.list"
opts=(-o Dir::Etc::SourceParts="$state/parts" -o Dir::Etc::SourceList="$state/sources.list"
      -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" -qq)
[ "$(id -u)" -eq 0 ] && opts+=(-o APT::Sandbox::User=root)

apt-get "${opts[@]}" update
(cd "$state" && apt-get "${opts[@]}" source --download-only "$spec")

for f in "$@"; do
  name=${f%%:*}; sum=${f##*:}
  echo "$sum  $state/$name" | sha256sum -c --quiet -
  cp "$state/$name" "$dest/$name"
done
