#!/usr/bin/env bash
# Only src/platform may include SDL or operating-system headers.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pattern='#\s*include\s*[<"](SDL|unistd\.h|fcntl\.h|sys/|dirent\.h|strings\.h|signal\.h|pthread\.h|poll\.h|termios\.h|dlfcn\.h)'
if grep -rnE "$pattern" "$root/src" "$root/tests" "$root/bench" "$root/tools" --include='*.h' --include='*.cpp' | grep -v "^$root/src/platform/"; then
  echo "operating-system or SDL headers outside src/platform" >&2
  exit 1
fi
if grep -rnE 'SDL_' "$root/src" --include='*.h' | grep -v "^$root/src/platform/"; then
  echo "SDL types named outside src/platform" >&2
  exit 1
fi
echo "seams clean"
