#!/usr/bin/env bash
# The rules of the code's layout that a build does not check:
# - only src/platform may include SDL, X, xkbcommon or operating-system headers;
# - no folder of src/ includes one above it, and the program's code never includes
#   the test platform (src/platform/testing);
# - no two parts of src/platform include each other;
# - all state kept at file level in src/ is reset by the tests' one reset.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
failed=0

pattern='#\s*include\s*[<"](SDL|xcb/|X11/|xkbcommon/|unistd\.h|fcntl\.h|sys/|dirent\.h|strings\.h|signal\.h|pthread\.h|poll\.h|termios\.h|dlfcn\.h)'
# The benchmark's floor is a small X client of its own, not the program: it talks to X itself.
if grep -rnE "$pattern" "$root/src" "$root/tests" "$root/bench" "$root/tools" --include='*.h' --include='*.cpp' |
    grep -v "^$root/src/platform/" | grep -v "^$root/bench/crosshair_client.cpp:"; then
  echo "operating-system, SDL, X or xkbcommon headers outside src/platform" >&2
  failed=1
fi
if grep -rnE 'SDL_' "$root/src" --include='*.h' | grep -v "^$root/src/platform/"; then
  echo "SDL types named outside src/platform" >&2
  failed=1
fi

# Layers, lowest first. A folder includes its own headers and those of lower
# layers only; folders of one layer do not include each other. main.cpp is above all.
declare -A layer=([platform]=0 [format]=1 [pointer]=1 [history]=2 [wad]=3 [mapview]=4 [catalogue]=4 [check]=4 [editor]=5)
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

# No two parts of src/platform (a header and its source) include each other, so
# each can be read, and replaced, from the bottom up. The one pair allowed calls
# each other by design: the run time's report is written on the console, and the
# console's own failures end in that report.
allowedPairs=("platform/console platform/process")
declare -A includes=()
while IFS= read -r file; do
  relative="${file#"$root/src/"}"
  part="${relative%.*}"
  while IFS= read -r included; do
    [[ "${included%.h}" != "$part" ]] && includes["$part ${included%.h}"]=1
  done < <(sed -nE 's/^\s*#\s*include\s*"(platform\/[^"]*)".*/\1/p' "$file")
done < <(find "$root/src/platform" -name '*.h' -o -name '*.cpp' | sort)
for edge in "${!includes[@]}"; do
  read -r from to <<<"$edge"
  if [[ "$from" < "$to" && -n "${includes["$to $from"]+set}" && " ${allowedPairs[*]} " != *" $from $to "* ]]; then
    echo "src/$from and src/$to include each other" >&2
    failed=1
  fi
done

# Above src/wad a thing is the decoded record of wad/thing.h: no code there
# reads a thing's record or handles the bytes of its fields.
while IFS= read -r hit; do
  echo "src/${hit#"$root/src/"}: a thing's bytes above src/wad (use the decoded Thing and ForEachThing)" >&2
  failed=1
done < <(grep -rnE '\bThingRecord\b|\bReadThing(sBefore)?\b|\.(x|y|angle|type|flags)(Low|High)\b' \
           "$root/src/mapview" "$root/src/catalogue" "$root/src/check" "$root/src/editor" "$root/src/pointer" 2>/dev/null \
         | grep -vE 'VertexRecord|\bv\.(x|y)(Low|High)')

# State kept at file level: every variable defined outside a function, class or
# initialiser that is not const, whether a header declares it or it is private
# to its file. The reset of tests/support/system_reset.h must name it, or the
# function that resets it (resetBy, keyed by file and name), or it is exempt
# with a reason (notRunState).
declare -A resetBy=(
  [platform/backend.cpp:current]=UseScriptBackend
  [platform/present_pacing.cpp:programWaits]=ResetPresentPacing [platform/present_pacing.cpp:presentedOnce]=ResetPresentPacing
  [platform/present_pacing.cpp:lastPresentUs]=ResetPresentPacing
  [platform/console.cpp:consoleIn]=ConsoleAttachStandard [platform/console.cpp:consoleOut]=ConsoleAttachStandard
  [platform/console.cpp:consoleIsTerminal]=ConsoleAttachStandard [platform/console.cpp:terminalChecked]=ConsoleAttachStandard
  [platform/console.cpp:inputIsTerminal]=ConsoleAttachStandard [platform/console.cpp:midLine]=ConsoleAttachStandard
  [platform/console.cpp:commandArguments]=SetArguments
  [platform/crt.cpp:keys]=ClearKeyQueue [platform/crt.cpp:shiftHeld]=ClearKeyQueue
  [platform/data_files.cpp:installedOverride]=SetInstalledDataFolder
  [platform/graph.cpp:Frame]=ResetGraphics [platform/graph.cpp:graphicsActive]=ResetGraphics
  [platform/graph.cpp:windowTitle]=ResetGraphics [platform/graph.cpp:drawColor]=ResetGraphics
  [platform/graph.cpp:fillPattern]=ResetGraphics [platform/graph.cpp:fillColor]=ResetGraphics
  [platform/graph.cpp:changes]=ResetGraphics
  [platform/intr.cpp:segments]=ResetFarAddresses
  [platform/system_calls.cpp:current]=ClearFaults
  [platform/testing/faults.cpp:writeFaultCountdown]=ClearFaults [platform/testing/faults.cpp:writeFaultError]=ClearFaults
  [platform/testing/faults.cpp:writeFaultShortBytes]=ClearFaults [platform/testing/faults.cpp:memoryFaultCountdown]=ClearFaults
  [platform/testing/faults.cpp:stateFaultCountdown]=ClearFaults [platform/testing/faults.cpp:stateFaultError]=ClearFaults
  [platform/testing/script_backend.cpp:script]=UseScriptBackend
)
declare -A notRunState=(
  [platform/signals.cpp:savedMask]="held only while a FatalSignalsHeld lives"
  [platform/testing/script_backend.cpp:composed]="scratch: each use writes what it reads"
)
# The window backends' state lives from the window's opening to its closing;
# tests in one process run the scripted backend instead.
notRunFiles=(platform/sdl_backend.cpp platform/x11_backend.cpp)

fileLevelState='
'"$(cat <<'AWK'
# Prints "file:line:name" for each variable defined at file level (outside any
# function, class or initialiser) that is not const: the state a run leaves behind.
function strip(s) {
  gsub(/"([^"\\]|\\.)*"/, "\"\"", s); gsub(/'([^'\\]|\\.)*'/, "''", s)
  sub(/\/\/.*$/, "", s); return s
}
FNR == 1 { depth = 0; nsdepth = 0; statement = ""; startLine = 0 }
{
  line = strip($0)
  if (line ~ /^[ \t]*#/) next
  for (i = 1; i <= length(line); i++) {
    c = substr(line, i, 1)
    if (c == "{") {
      if (depth == nsdepth && statement ~ /(^|[^A-Za-z0-9_])namespace([ \t]+[A-Za-z_][A-Za-z0-9_:]*)?[ \t]*$/) {
        nsdepth++; depth++; statement = ""; continue
      }
      if (depth == nsdepth) opened = statement
      depth++
    } else if (c == "}") {
      if (depth == nsdepth) { nsdepth--; depth--; statement = ""; continue }
      depth--
      # a function's body ends its definition; a class or an initialiser goes on to its ;
      if (depth == nsdepth) statement = (opened ~ /\)/ && opened !~ /=/) ? "" : opened " {} "
    } else if (depth == nsdepth) {
      if (c == ";") { Consider(statement); statement = "" }
      else { if (statement !~ /[^ \t]/ && c !~ /[ \t]/) startLine = FNR; statement = statement c }
    }
  }
  if (depth == nsdepth) statement = statement " "
}
function Consider(s,   name) {
  gsub(/[ \t]+/, " ", s); sub(/^ /, "", s)
  sub(/^__extension__ /, "", s)
  # "struct T {...} v;" defines v; "struct T {...};" defines nothing
  if (s ~ /^(struct|class|union|enum)[ ]/ && s ~ /\{\}/) { sub(/^.*\{\} */, "", s); if (s == "") return; s = "T " s }
  if (s == "" || s ~ /^(using|typedef|struct|class|enum|union|template|extern|friend|static_assert|namespace)[ ;<]/) return
  # a function declaration or definition: a parameter list not part of an initialiser
  t = s; parens = 0
  for (j = 1; j <= length(s); j++) {
    c = substr(s, j, 1)
    if (c == "(") parens++
    else if (c == ")") parens--
    else if (parens == 0 && (c == "=" || c == "{")) { t = substr(s, 1, j - 1); break }
  }
  sub(/ +$/, "", t)
  if (t ~ /\)/) return
  if (t ~ /(^| )constexpr( |$)/) return
  # "const T* p" is a pointer that changes; only a const after the last * fixes p
  k = t; if (k ~ /\*/) sub(/^.*\*/, "", k)
  if (k ~ /(^|[^A-Za-z0-9_])const([^A-Za-z0-9_]|$)/) return
  name = t; sub(/ *\[.*$/, "", name); sub(/^.*[^A-Za-z0-9_]/, "", name)
  printf "%s:%d:%s\n", FILENAME, startLine, name
}
AWK
)"
declare -A seen=()
reset="$root/tests/support/system_reset.h"
resetCode="$(sed -E 's://.*$::' "$reset")"
while IFS=: read -r file line name; do
  relative="${file#"$root/src/"}"
  key="$relative:$name"
  seen[$key]=1
  [[ -n "${notRunState[$key]+set}" ]] && continue
  [[ " ${notRunFiles[*]} " == *" $relative "* ]] && continue
  word="${resetBy[$key]:-$name}"
  if ! grep -qw -- "$word" <<<"$resetCode"; then
    echo "src/$relative:$line: the file-level state $name is not reset in tests/support/system_reset.h" \
         "(name its reset there, and in resetBy in scripts/check-seams.sh when it is not $name itself)" >&2
    failed=1
  fi
done < <(find "$root/src" -name '*.h' -o -name '*.cpp' | sort | xargs awk "$fileLevelState")
for key in "${!resetBy[@]}" "${!notRunState[@]}"; do
  if [[ -z "${seen[$key]+set}" ]]; then
    echo "scripts/check-seams.sh names $key, which is no longer state kept at file level" >&2
    failed=1
  fi
done

if ((failed)); then exit 1; fi
echo "seams clean"
