#!/usr/bin/env bash
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan
# and runs every test on that build, the tests of the real program under Xvfb included; then the
# picture tests (picture_tests, every test in tests/platform/picture/), whose decoder and shrink
# share rows across two threads, with ThreadSanitizer (build-tsan). Both trees treat warnings as
# errors, as the plain build does.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="$repo/build-asan"

cmake -S "$repo" -B "$build" -DTILVARA_SANITIZE=ON -DTILVARA_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build" -j"$(nproc)"

# Every test process, and every game a test starts, inherits these.
# - ASan: leaks are checked at exit (the game ends through exit(0), so its leaks are seen), and a
#   report stops the process with a non-zero code that fails the test. Stacks use the fast
#   frame-pointer unwinder: the slow one deadlocks inside the GL driver's JIT compiler (it registers
#   unwind tables while the unwinder holds its lock), and would make the Xvfb tests several times
#   slower.
# - UBSan: every finding stops the process (also built in with -fno-sanitize-recover=all), with
#   its stack.
# - LSan: only the libraries listed in tests/lsan.supp are forgiven, each for the reason given
#   there.
# - ASan's intercept_tls_get_addr=0: Debian 12's sanitizer runtimes (GCC 12, clang 14) find each
#   thread's dynamically loaded TLS by guessing at a block header that glibc dropped in 2.25; a
#   block that happens to sit where the guess looks gives a bogus range, and the leak check crashes
#   on it ("Tracer caught signal 11" in ScanRangeForPointers, a few processes in a full run). glibc
#   now takes those blocks from malloc, reachable from the thread's own descriptor, so the leak
#   check still sees what they hold.
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$repo/tests/lsan.supp:print_suppressions=0"

# The close-box-during-a-turn row needs frames under about 45 ms to see the request dropped; the
# sanitized game is slower than that on a loaded two-core machine, so that one row runs only on the
# plain build.
ctest --test-dir "$build" --output-on-failure -j2 -E "e2e.test_faults_close"

# ThreadSanitizer: the label "threads" runs the whole of picture_tests in one process; any report
# ends it with a non-zero code.
cmake -S "$repo" -B "$repo/build-tsan" -DTILVARA_SANITIZE_THREADS=ON -DTILVARA_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$repo/build-tsan" -j"$(nproc)" --target picture_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
  ctest --test-dir "$repo/build-tsan" --output-on-failure -L '^threads$'
