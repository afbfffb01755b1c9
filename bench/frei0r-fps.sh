#!/usr/bin/env bash
# Frames per second of FFmpeg decoding a 1920x1080 clip through rq_velbrin,
# beside decoding alone and decoding with the conversion to RGBA the filter
# needs, each the median of three runs. The clip (FFmpeg's testsrc2 pattern,
# MPEG-4 part 2 at high quality) is made in a scratch folder first.
#
#   bench/frei0r-fps.sh [PLUGIN] [FRAMES]     (default: dist/frei0r/rq_velbrin.so 250)
set -euo pipefail

plugin=${1:-dist/frei0r/rq_velbrin.so}
frames=${2:-250}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# FFmpeg looks for the plug-in in a folder that holds it alone.
mkdir "$work/frei0r"
cp "$plugin" "$work/frei0r/rq_velbrin.so"
export FREI0R_PATH=$work/frei0r

ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25 -frames:v "$frames" -c:v mpeg4 -q:v 2 "$work/clip.mp4"

# Wall-clock seconds of one run, from FFmpeg's own -benchmark line.
run_seconds() {
  ffmpeg -hide_banner -nostats -benchmark -i "$work/clip.mp4" "$@" -f null - 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p'
}

measure() {
  local label=$1
  shift
  local times=()
  for _ in 1 2 3; do times+=("$(run_seconds "$@")"); done
  printf '%s\n' "${times[@]}" | sort -g | sed -n 2p | awk -v n="$frames" -v label="$label" \
    '{ printf "%-34s %7.1f fps  (%.2f s for %d frames)\n", label, n / $1, $1, n }'
}

echo "FFmpeg $(ffmpeg -version | sed -n 's/^ffmpeg version \([^ ]*\).*/\1/p'), $(nproc) cores, 1920x1080, $frames frames"
measure "decode"
measure "decode, to RGBA" -vf format=rgba
measure "decode, rq_velbrin (defaults)" -vf frei0r=rq_velbrin
measure "decode, rq_velbrin (heavy)" -vf "frei0r=rq_velbrin:0.5|0.5|0.075|0.0833333333333333|0.14|0.0694444444444444|0.75|0.65|0.3|0.125|n|0.333333333333333"
