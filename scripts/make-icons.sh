#!/usr/bin/env bash
# Renders the icon's PNG sizes for the hicolor theme, and the window icon the game loads from its
# shipped data, from desktop/icons/org.tallino.Tallino.svg (rsvg-convert, Debian librsvg2-bin).
# Run from anywhere after changing the SVG; the PNGs are committed.
set -euo pipefail
cd "$(dirname "$0")/.."
svg=desktop/icons/org.tallino.Tallino.svg
for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "desktop/icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$svg" -o "desktop/icons/${size}x${size}/org.tallino.Tallino.png"
done
rsvg-convert -w 128 -h 128 "$svg" -o assets/icon.png
