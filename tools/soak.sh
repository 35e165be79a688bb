#!/usr/bin/env bash
# Runs the end-to-end tests N times while K processes keep the processors busy, to find the tests
# that only hold on an idle machine. Usage: tools/soak.sh [N] [K] [CTEST ARGUMENTS...] (default 3
# runs beside 2 busy processes; e.g. `tools/soak.sh 25 2 -R faults_display` for one file). Each run
# is `ctest -L e2e` over the build tree that tools/test.sh makes (configured and built here when it
# is missing); its log and any failure screenshots are kept in
# build/soak/<start time>/run-<i>/. Prints each run's result and time and a summary naming every
# test that failed and how often; exits 1 when any run failed. Not part of tools/test.sh: three runs
# take about an hour on two loaded cores (16 to 22 min a run).
set -uo pipefail
cd "$(dirname "$0")/.."

runs="${1:-3}"
busy="${2:-2}"
shift $(($# < 2 ? $# : 2))
if ! [[ "$runs" =~ ^[1-9][0-9]*$ && "$busy" =~ ^[0-9]+$ ]]; then
  echo "usage: tools/soak.sh [RUNS>=1] [BUSY PROCESSES>=0] [CTEST ARGUMENTS...]" >&2
  exit 2
fi
build="${TILVARA_SOAK_BUILD:-build}"
jobs="${TILVARA_SOAK_JOBS:-2}"  # CTest's parallel tests, as tools/test.sh runs them

# The end-to-end tests need the game, its catalogues (test_manners installs the build) and a tree
# configured with the tests; a tree made by tools/play.sh has none.
if ! grep -qs '^BUILD_TESTING:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON || exit 1
fi
cmake --build "$build" -j"$(nproc)" --target tilvara translations || exit 1

# The busy processes: one endless shell loop each, at the tests' own priority. They are stopped on
# every way out, an interrupt included.
hogs=()
stop_hogs() {
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${hogs[@]}"; do wait "$pid" 2>/dev/null; done
  hogs=()
}
trap stop_hogs EXIT
trap 'echo "soak: interrupted" >&2; exit 130' INT TERM HUP
for ((k = 0; k < busy; k++)); do
  sh -c 'while :; do :; done' &
  hogs+=("$!")
done

logs="$build/soak/$(date -u +%Y%m%dT%H%M%SZ)"
mkdir -p "$logs"
echo "soak: $runs runs of the end-to-end tests beside $busy busy processes on $(nproc) processors;" \
  "logs in $logs"
declare -A failures=()
failed_runs=0
start=$SECONDS
for ((i = 1; i <= runs; i++)); do
  dir="$logs/run-$i"
  mkdir -p "$dir"
  rm -rf "$build/e2e-failures"
  begun=$SECONDS
  ctest --test-dir "$build" -L e2e -j"$jobs" --output-on-failure --no-tests=error "$@" >"$dir/ctest.log" 2>&1
  code=$?
  took=$((SECONDS - begun))
  [ -d "$build/e2e-failures" ] && mv "$build/e2e-failures" "$dir/"
  # CTest's closing list: "	123 - e2e.test_x (Failed)" or "(Timeout)".
  mapfile -t failed < <(sed -n 's/^[[:space:]]*[0-9]\+ - \(e2e\.[^ ]*\) (\(.*\))$/\1 (\2)/p' "$dir/ctest.log")
  if [ "$code" -eq 0 ]; then
    printf 'run %d: pass in %d:%02d\n' "$i" $((took / 60)) $((took % 60))
  else
    failed_runs=$((failed_runs + 1))
    [ "${#failed[@]}" -eq 0 ] && failed=("ctest itself (exit code $code)")
    printf 'run %d: FAIL in %d:%02d: %s\n' "$i" $((took / 60)) $((took % 60)) "${failed[*]}"
    for name in "${failed[@]}"; do
      name="${name%% (*}"
      failures["$name"]=$((${failures["$name"]:-0} + 1))
    done
  fi
done

total=$((SECONDS - start))
printf 'soak: %d of %d runs passed beside %d busy processes, %d:%02d in all\n' \
  $((runs - failed_runs)) "$runs" "$busy" $((total / 60)) $((total % 60))
for name in "${!failures[@]}"; do
  echo "  failed $((failures[$name])) of $runs: $name (log: $logs/run-*/ctest.log)"
done
[ "$failed_runs" -eq 0 ]
