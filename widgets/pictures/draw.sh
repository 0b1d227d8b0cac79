#!/usr/bin/env bash
# Redraws the program's pictures with ImageMagick. The PNGs are committed, so the
# build does not need ImageMagick; run this only after changing a drawing below.
#   widgets/pictures/draw.sh
set -euo pipefail
cd "$(dirname "$0")"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Program icon: a blue tile holding a screen with two subtitle lines. Drawn once
# at 1024 px and scaled down, so both sizes get the same smooth edges.
convert -size 1024x1024 xc:none \
    -fill white -draw "roundrectangle 72,72 951,951 210,210" "$work/tile-mask.png"
convert -size 1024x1024 gradient:'#3D8BF0-#1A4894' "$work/tile-fill.png"
convert "$work/tile-fill.png" "$work/tile-mask.png" -alpha off -compose CopyOpacity -composite \
    "$work/tile.png"
convert "$work/tile.png" \
    -fill '#0E2548C0' -stroke none -draw "roundrectangle 196,236 827,787 64,64" \
    -fill none -stroke white -strokewidth 40 -draw "roundrectangle 196,236 827,787 64,64" \
    -stroke none -fill white -draw "roundrectangle 262,560 762,620 30,30" \
    -fill '#FFE27A' -draw "roundrectangle 342,660 682,720 30,30" \
    -fill white -draw "polygon 450,340 450,480 574,410" \
    "$work/icon-1024.png"
convert "$work/icon-1024.png" -filter Lanczos -resize 128x128 -strip PNG32:imgIcon64@2x.png
convert "$work/icon-1024.png" -filter Lanczos -resize 64x64 -strip PNG32:imgIcon64.png

# Drop symbol: an arrow into an open tray, in full contrast; the drop area draws it
# faint. 512 px leaves room to shrink it into any drop area.
draw_drop() {
    convert -size 512x512 xc:none -fill none -stroke "$1" -strokewidth 40 \
        -draw "stroke-linecap round stroke-linejoin round
               path 'M 80,300 L 80,400 Q 80,436 116,436 L 396,436 Q 432,436 432,400 L 432,300'
               line 256,64 256,340
               polyline 164,252 256,344 348,252" \
        -strip "PNG32:$2"
}
draw_drop '#FFFFFF' drop_dark.png
draw_drop '#1C1C1C' drop_light.png
