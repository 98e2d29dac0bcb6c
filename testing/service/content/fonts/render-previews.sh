#!/usr/bin/env bash
# Renders <Key>-Regular.png beside every <Key>-Regular.ttf of this folder with
# Qt (offscreen), from the font itself. Run it again after changing a font.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
g++ -std=c++17 -fPIC -o "$work/render_previews" "$here/render_previews.cpp" \
  $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/render_previews" "$here"/*-Regular.ttf
