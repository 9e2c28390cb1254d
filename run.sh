#!/usr/bin/env bash
# Installs what is missing, builds Prismule and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh build-essential cmake qt6-base-dev qt6-translations-l10n libxcb1-dev \
  fonts-ipafont-gothic
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPRISMULE_TESTS=OFF -DPRISMULE_BENCH=OFF
cmake --build build -j"$(nproc)"
exec build/prismule
