#!/usr/bin/env bash
# Installs what is missing, builds Prismule with its tests and benchmarks
# (warnings are errors), and runs every test, the real-window ones under
# Xvfb included. Then builds the tests a second time with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs the unit tests there.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-packages.sh build-essential cmake qt6-base-dev qt6-translations-l10n libxcb1-dev \
  qt6-image-formats-plugins fonts-ipafont-gothic xvfb xauth xdotool imagemagick x11-utils python3 \
  libbenchmark-dev desktop-file-utils gtk-update-icon-cache libjpeg-turbo-progs
jobs=$(nproc)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRISMULE_WERROR=ON
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"
# ctest names a skipped test but not why; the real-window cases say it.
for result in build-test/tests/e2e/artifacts/*/result.txt; do
  if [ -f "$result" ] && grep -q '^SKIP' "$result"; then
    echo "$(basename "$(dirname "$result")"): $(cat "$result")"
  fi
done

# The unit tests again, offscreen, with memory errors, leaks and undefined
# behaviour made fatal. The real-window and install tests drive the program
# from outside and are not repeated here; the benchmarks are not built.
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRISMULE_SANITIZE=ON \
  -DPRISMULE_BENCH=OFF
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -LE '^(e2e|install)$'
