#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and program
# tests, the end-to-end tests in a real window under Xvfb, the same tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh" --tests
jobs="$(nproc)"

echo "== build and test"
"$root/scripts/build.sh" "$root/build"
# The layout rules first: they need no build to speak of and fail fastest.
ctest --test-dir "$root/build" --no-tests=error --output-on-failure -L '^seams$'
ctest --test-dir "$root/build" --no-tests=error --output-on-failure -j "$jobs" -LE '^seams$'

echo "== sanitizers"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-sanitize" -DQUILLMAP_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 ctest --test-dir "$root/build-sanitize" --no-tests=error --output-on-failure -j "$jobs" -LE '^(window|seams)$'
# The window's system libraries keep memory to the process's end; leaks are looked for in our code above.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 ctest --test-dir "$root/build-sanitize" --no-tests=error --output-on-failure -j "$jobs" -L '^window$'

if [[ -f "$root/tests/fuzz/CMakeLists.txt" ]]; then
  echo "== fuzzing"
  CXX=clang++ "$root/scripts/build.sh" "$root/build-fuzz" -DQUILLMAP_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
  "$root/tests/fuzz/run.sh" "$root/build-fuzz" "${QUILLMAP_FUZZ_SECONDS:-60}"
fi
echo "== all tests passed"
