#!/usr/bin/env bash
# Configures and builds into build/, or the folder given first (the program ends
# up at build/quillmap). A folder configured before keeps the generator it was
# configured with, whoever configured it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
shift || true
cache="$build/CMakeCache.txt"
generator=()
if [[ -f "$cache" ]]; then
  home="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")"
  if [[ -n "$home" && "$home" -ef "$root" ]]; then
    existing="$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$cache")"
    if [[ -n "$existing" ]]; then
      generator=(-G "$existing")
    fi
  elif [[ -n "$home" ]]; then
    echo "$build was configured for the sources in $home, not $root." >&2
    echo "Remove it (rm -r '$build') and run again." >&2
    exit 1
  fi
elif command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
