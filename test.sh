#!/usr/bin/env bash
# Installs what is missing, builds Prismule with its tests and benchmarks
# (warnings are errors), and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh build-essential cmake qt6-base-dev qt6-translations-l10n \
  fonts-ipafont-gothic xvfb xauth xdotool imagemagick libbenchmark-dev desktop-file-utils
jobs=$(nproc)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRISMULE_WERROR=ON
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"
