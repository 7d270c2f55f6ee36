#!/usr/bin/env bash
# Renders the PNG sizes of the program's icon from its SVG (rsvg-convert, package
# librsvg2-bin). The PNGs are kept in the repository, so a build needs no renderer;
# run this after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/hicolor"
for size in 48 128 256; do
  rsvg-convert -w "$size" -h "$size" scalable/apps/com.quarzel.Brevant.svg -o "${size}x${size}/apps/com.quarzel.Brevant.png"
done
