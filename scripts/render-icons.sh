#!/bin/sh
# Renders the application icon data/icons/zevrin.svg into the page's images:
#   ui/img/icons/16x16.webp, ui/img/icons/32x32.webp  (lossless WebP with alpha)
#   ui/img/icons/icon.png                              (64x64, 8-bit RGBA)
# Needs rsvg-convert and cwebp. Output files are replaced only once all
# renders have succeeded. Run from anywhere; paths are relative to the repository.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
svg="$root/data/icons/zevrin.svg"
out="$root/ui/img/icons"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for size in 16 32; do
    rsvg-convert --width "$size" --height "$size" --format png \
        --output "$tmp/$size.png" "$svg"
    cwebp -quiet -lossless -exact -metadata none \
        "$tmp/$size.png" -o "$tmp/${size}x${size}.webp"
done
rsvg-convert --width 64 --height 64 --format png --output "$tmp/icon.png" "$svg"

# rsvg-convert writes 8-bit RGBA; refuse anything else rather than ship it.
case $(file -b "$tmp/icon.png") in
    *"64 x 64, 8-bit/color RGBA"*) ;;
    *) echo "render-icons: icon.png is not 64x64 8-bit RGBA: $(file -b "$tmp/icon.png")" >&2
       exit 1 ;;
esac

mkdir -p "$out"
mv "$tmp/16x16.webp" "$tmp/32x32.webp" "$tmp/icon.png" "$out/"
