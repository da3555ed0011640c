#!/usr/bin/env bash
# Runs each fuzz target for the seconds given on a copy of its seed corpus,
# so the checked-in corpus never grows, and fails when one finds a crash.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS]
# Inputs that crashed are kept in BUILD_DIR/fuzz-artifacts/<target>/; once the
# fault is fixed, one goes into tests/fuzz/regressions/<target>/, which
# fuzz_regressions_test replays.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:?usage: run.sh BUILD_DIR [SECONDS]}"
seconds="${2:-60}"
# Every input rewrites its file; on tmpfs that costs no disk writes.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then
  export TMPDIR=/dev/shm
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The targets' own folders live here too, so that one left by a crash goes as well.
export TMPDIR="$work"

# A single allocation far beyond any input's size is a fault of its own, found
# before the process's whole size reaches the limit.
# Bounded inputs keep a run fast: a header count far beyond the file lets the
# directory walk go on to the end of the file.
declare -A maxBytes=([catalogue]=16384 [wad]=8192 [journal]=4096 [sprites]=8192 [check]=8192)
failed=0
for target in catalogue wad journal sprites check; do
  binary="$build/tests/fuzz/${target}_fuzz"
  if [[ ! -x "$binary" ]]; then
    echo "fuzz $target: $binary not built" >&2
    exit 1
  fi
  corpus="$work/$target/corpus"
  artifacts="$work/$target/artifacts"
  mkdir -p "$corpus" "$artifacts"
  cp "$here/corpus/$target/"* "$corpus/"
  if [[ -d "$here/regressions/$target" ]]; then cp "$here/regressions/$target/"* "$corpus/"; fi
  log="$work/$target.log"
  status=0
  "$binary" -max_total_time="$seconds" -max_len="${maxBytes[$target]}" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 \
    -dict="$here/$target.dict" -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?
  executed="$(awk '/stat::number_of_executed_units/ {print $2}' "$log")"
  echo "fuzz $target: ${executed:-?} inputs tried (at most ${seconds} s)"
  if [[ $status -ne 0 ]] || compgen -G "$artifacts/*" >/dev/null; then
    failed=1
    kept="$build/fuzz-artifacts/$target"
    mkdir -p "$kept"
    cp "$artifacts/"* "$kept/" 2>/dev/null || true
    tail -n 60 "$log" >&2
    echo "fuzz $target: failed (exit $status); inputs kept in $kept" >&2
  fi
done
exit $failed
