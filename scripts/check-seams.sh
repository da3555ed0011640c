#!/usr/bin/env bash
# The rules of the code's layout that a build does not check:
# - only src/platform may include SDL or operating-system headers;
# - no folder of src/ includes one above it, and the program's code never includes
#   the test platform (src/platform/testing);
# - every global declared in a src/ header is reset by the test support.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
failed=0

pattern='#\s*include\s*[<"](SDL|unistd\.h|fcntl\.h|sys/|dirent\.h|strings\.h|signal\.h|pthread\.h|poll\.h|termios\.h|dlfcn\.h)'
if grep -rnE "$pattern" "$root/src" "$root/tests" "$root/bench" "$root/tools" --include='*.h' --include='*.cpp' | grep -v "^$root/src/platform/"; then
  echo "operating-system or SDL headers outside src/platform" >&2
  failed=1
fi
if grep -rnE 'SDL_' "$root/src" --include='*.h' | grep -v "^$root/src/platform/"; then
  echo "SDL types named outside src/platform" >&2
  failed=1
fi

# Layers, lowest first. A folder includes its own headers and those of lower
# layers only; folders of one layer do not include each other. main.cpp is above all.
declare -A layer=([platform]=0 [wad]=1 [pointer]=1 [mapview]=2 [catalogue]=2 [driver]=3)
while IFS= read -r file; do
  relative="${file#"$root/src/"}"
  [[ "$relative" == */* ]] || continue
  folder="${relative%%/*}"
  if [[ -z "${layer[$folder]+set}" ]]; then
    echo "src/$folder has no layer in scripts/check-seams.sh" >&2
    failed=1
    continue
  fi
  while IFS=: read -r line included; do
    target="${included%%/*}"
    if [[ "$included" == platform/testing/* && "$relative" != platform/testing/* ]]; then
      echo "src/$relative:$line: the program's code includes the test platform ($included)" >&2
      failed=1
    elif [[ "$target" == "$folder" ]]; then
      continue
    elif [[ -z "${layer[$target]+set}" ]]; then
      echo "src/$relative:$line: includes $included, which is not part of src/" >&2
      failed=1
    elif ((layer[$target] >= layer[$folder])); then
      echo "src/$relative:$line: $folder includes $included, which is not below it" >&2
      failed=1
    fi
  done < <(grep -nE '^\s*#\s*include\s*"' "$file" | sed -E 's/^([0-9]+):\s*#\s*include\s*"([^"]*)".*/\1:\2/')
done < <(find "$root/src" -name '*.h' -o -name '*.cpp' | sort)

# Globals a function of their own resets, named by the function that system_reset.h calls.
declare -A resetBy=([Frame]=ResetGraphics [Catalogue]=ResetCatalogue)
reset="$root/tests/support/system_reset.h"
resetCode="$(sed -E 's://.*$::' "$reset")"
while IFS=: read -r header name; do
  word="${resetBy[$name]:-$name}"
  if ! grep -qw -- "$word" <<<"$resetCode"; then
    echo "${header#"$root/"}: the global $name is not reset in tests/support/system_reset.h" >&2
    failed=1
  fi
done < <(grep -rHE '^extern\s' "$root/src" --include='*.h' | grep -vE ':extern\s+const\s' |
           sed -nE 's/^([^:]*):extern\s+([^;]*[^A-Za-z0-9_])?([A-Za-z_][A-Za-z0-9_]*)\s*(\[[^;]*\])?\s*;.*/\1:\3/p')

if ((failed)); then exit 1; fi
echo "seams clean"
