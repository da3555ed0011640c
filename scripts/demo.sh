#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillmap in demo/ on a copy of freedoom1.wad.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

demo="$root/demo"
mkdir -p "$demo"
if [[ ! -f "$demo/doom.wad" ]]; then
  cp /usr/share/games/doom/freedoom1.wad "$demo/doom.wad"
fi
cp "$root/data/EDITOR.DAT" "$demo/EDITOR.DAT"
cd "$demo"
exec "$root/build/quillmap" "$@"
