#!/usr/bin/env bash
# Puts the real photographs the tests render into DIR: astronaut.png (512x512),
# coffee.png (600x400), chelsea.png (451x300) and rocket.jpg (640x427), taken
# from Debian's python3-skimage package. The package is only downloaded and
# unpacked into a cache, never installed, so none of its dependencies come
# along. Does nothing when DIR already holds them.
#
#   scripts/test-photos.sh DIR
set -euo pipefail

dest=${1:?usage: scripts/test-photos.sh DIR}
photos=(astronaut.png coffee.png chelsea.png rocket.jpg)

have_all() {
  for p in "${photos[@]}"; do [ -s "$dest/$p" ] || return 1; done
}
have_all && exit 0

cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
cd "$cache"
# apt-get download runs as the unprivileged _apt user where it can; the
# temporary folder must let it write.
chmod 0777 "$cache"
if ! apt-get download -qq python3-skimage >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  apt-get download -qq python3-skimage
fi
dpkg-deb -x python3-skimage_*.deb unpacked
mkdir -p "$dest"
for p in "${photos[@]}"; do
  cp "unpacked/usr/lib/python3/dist-packages/skimage/data/$p" "$dest/$p.part"
  mv "$dest/$p.part" "$dest/$p"
done
