#!/usr/bin/env bash
# Puts convert_bench beside its baselines in one run on one generated file:
#   bench/compare.sh [SIZE] [WORK_DIR]      (defaults: 100M, a new temporary folder)
# Needs a build in build/ and Debian's ffmpeg (apt-get install ffmpeg; benchmark only).
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-100M}
work=${2:-$(mktemp -d)}
mkdir -p "$work"
bench=build/bench

"$bench/gen_ass" "$size" "$work/in.ass"
bytes=$(stat -c %s "$work/in.ass")

# Runs a command, prints its wall seconds and peak memory as "seconds kB".
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null
    cat "$work/time.txt"
}
mbps() { awk -v b="$bytes" -v s="$1" 'BEGIN { printf "%.1f", b / 1e6 / s }'; }

rm -f "$work/copy.ass" "$work/ffmpeg.srt" "$work/out.srt"
read -r cat_s cat_kb < <(measure sh -c 'cat "$1" > "$2"' sh "$work/in.ass" "$work/copy.ass")
read -r ff_s ff_kb < <(measure ffmpeg -y -loglevel error -i "$work/in.ass" "$work/ffmpeg.srt")
line=$("$bench/convert_bench" --repeat 3 "$work/in.ass" "$work/out.srt")
echo "convert_bench: $line"
conv_mbps=$(sed -E 's/.*MBps=([0-9.]+).*/\1/' <<<"$line")
conv_kb=$(sed -E 's/.*peak_rss_kb=([0-9]+).*/\1/' <<<"$line")

echo "input: $bytes bytes in $work/in.ass"
echo "cat:    $(mbps "$cat_s") MB/s"
echo "ffmpeg: $(mbps "$ff_s") MB/s, peak ${ff_kb} kB"
awk -v c="$conv_mbps" -v k="$conv_kb" -v cat="$(mbps "$cat_s")" -v ff="$(mbps "$ff_s")" -v b="$bytes" 'BEGIN {
    printf "convert_bench: %.1f MB/s = %.1fx ffmpeg, %.2fx of the copy floor; peak memory %.2fx the input\n",
           c, c / ff, c / cat, k * 1024 / b }'
