#!/usr/bin/env bash
# Installs what is missing, builds Prismule and starts it.
set -euo pipefail
cd "$(dirname "$0")"
# qt6-image-formats-plugins reads WebP, TIFF and TGA; mtpaint is the smallest
# of the paint programs the editor commands look for (see EditorStart.cpp).
scripts/install-packages.sh build-essential cmake qt6-base-dev qt6-translations-l10n libxcb1-dev \
  qt6-image-formats-plugins fonts-ipafont-gothic mtpaint
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPRISMULE_TESTS=OFF -DPRISMULE_BENCH=OFF
cmake --build build -j"$(nproc)"
exec build/prismule
