#!/usr/bin/env bash
# Rasterises the two icon drawings into the PNG images that the icon groups
# carry. Run by hand after changing an SVG; the PNGs are committed, so the
# build never needs a rasteriser.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
mkdir -p png
for size in 16 20 24 32 40 48 64 128 256; do
    convert -density 300 -background none -define png:exclude-chunks=date,time vorn.svg -resize "${size}x${size}" "PNG32:png/vorn-${size}.png"
done
for size in 16 24 32 48 64 256; do
    convert -density 300 -background none -define png:exclude-chunks=date,time vorn-dark.svg -resize "${size}x${size}" "PNG32:png/vorn-dark-${size}.png"
done
