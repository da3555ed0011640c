#!/usr/bin/env bash
# Installs what building and running need, when missing, builds, and starts Quillmap
# in demo/ on a copy of freedoom1.wad.
# --fresh (taken here, not passed on) starts again from a new copy; other arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fresh=false
arguments=()
for argument in "$@"; do
  if [[ "$argument" == "--fresh" ]]; then
    fresh=true
  else
    arguments+=("$argument")
  fi
done

"$root/scripts/install-deps.sh"
if [[ ! -x "$root/build/quillmap" ]]; then
  echo "Building Quillmap in build/ ..."
fi
# The build is silent unless it fails.
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! "$root/scripts/build.sh" >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed; its output is above." >&2
  exit 1
fi
rm -f "$log"

demo="$root/demo"
mkdir -p "$demo"
if [[ "$fresh" == true || ! -f "$demo/doom.wad" ]]; then
  cp -f /usr/share/games/doom/freedoom1.wad "$demo/doom.wad"
  rm -rf "${demo:?}/home"
fi
cp "$root/data/EDITOR.DAT" "$demo/EDITOR.DAT"
# The demo's journal and data folders stay in demo/home, out of the user's own.
home="$demo/home"
mkdir -p "$home"
if [[ -z "${XAUTHORITY:-}" && -f "${HOME:-}/.Xauthority" ]]; then
  export XAUTHORITY="$HOME/.Xauthority"
fi
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state" \
  XDG_CACHE_HOME="$home/cache"
cd "$demo"
exec "$root/build/quillmap" "${arguments[@]}"
