#!/usr/bin/env bash
# Runs the whole suite built with clang under ASan and UBSan ("address"), and the tests of the
# parts that run on several threads under TSan ("thread"); both without arguments.
#   scripts/test-sanitized.sh [--after-input] [address] [thread]
# The trees build one after the other, each after the first at the lowest priority, on the cores
# that the tests of the one before leave idle. With --after-input the tests start only once
# standard input ends, and the first tree builds at the lowest priority too: the test command
# builds these trees beside its plain build and tests, and lets their tests start when its own are
# done.
# CORVANTA_JOBS sets the parallel jobs of the builds and the test runs (default: the cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export CORVANTA_JOBS=${CORVANTA_JOBS:-$(nproc)}
sanitizers="$root/scripts/sanitizers"

# The threaded parts: capture and its helper, HTTP, the log, the effect installer and the
# downloads, the effects' loader and texture threads, the clipboard's and the desktop services'
# threads, the stop signals, the App's start and shut-down, the snapshot of group members. The
# tests of the add-ons' installs, in two more test programs, are left out: they would make this
# build a third longer. Of the test files, the build takes only those that hold these suites.
thread_targets=(platform_tests core_tests effects_tests online_tests app_tests)
thread_suites='CaptureSessionTest|WindowCaptureTest|SlotPoolTest|HttpClientTest|HttpRedirects|RedirectToServer'
thread_suites+='|LogTest|ConsoleLogTest|CrashRecordTest|EffectInstallerTest|UpdateCheck|SelfUpdate|UsageBeacon'
thread_suites+='|DiscordPresenceWorker|LauncherTest|AppOnlineTest|DesktopSessionTest|InstallEffectsTest'
thread_suites+='|FileOpenings|ScriptStarts'
thread_suites+='|RuntimeLoadingTest|TexturePool|X11Clipboard|DesktopServicesTest|StopSignalsTest|OtherUsers'
# TSan cannot run this one: the overflow can strike inside TSan's own bookkeeping while it holds
# its lock, and the crash handler's write() then waits for that lock forever.
thread_excluded='^CrashRecordTest\.AStackOverflowOnAWorkerThreadIsRecorded$'

after_input=
[ "${1:-}" != --after-input ] || { after_input=1; shift; }
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(address thread)
for run in "${runs[@]}"; do
    case $run in
      address | thread) ;;
      *) echo "usage: test-sanitized.sh [--after-input] [address] [thread]" >&2; exit 2 ;;
    esac
done
# Each phase says when it ends, so that the run's log shows where its time goes.
phase() { echo "test-sanitized: $(date -u +%T) $*" >&2; }
failed=()
bash "$root/scripts/install-deps.sh"

# The builds, in the order of the runs, with their compiler messages kept until a build fails. As
# each tree is built, a line "<run> <folder>" comes on $built; the folder is empty when the build
# failed.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
exec {built}< <(
    [ -z "$after_input" ] || renice -n 19 -p "$BASHPID" >/dev/null
    for run in "${runs[@]}"; do
        case $run in
          address) dir=$(bash "$root/scripts/build-sanitized.sh" address 2>"$logs/$run" | tail -n 1) || dir= ;;
          thread) dir=$(CORVANTA_TEST_SUITES=$thread_suites bash "$root/scripts/build-sanitized.sh" thread \
                            "${thread_targets[@]}" 2>"$logs/$run" | tail -n 1) || dir= ;;
        esac
        if [ -n "$dir" ]; then phase "the $run build is done"; else phase "the $run build failed"; fi
        echo "$run $dir"
        renice -n 19 -p "$BASHPID" >/dev/null
    done
)
builder=$!
[ -z "$after_input" ] || cat >/dev/null
# A build that the tests wait for yields to nothing else any more: it takes the run's priority
# back, where the system allows it (new compiler runs inherit it from the build's own processes).
raise() {
    local child children
    renice -n "$(nice)" -p "$1" >/dev/null 2>&1 || true
    children=$(cat /proc/"$1"/task/*/children 2>/dev/null) || true
    for child in $children; do raise "$child"; done
}
# The tree of the run, once its build is done; a failed build shows its messages.
tree() {
    local run dir
    raise "$builder"
    read -r run dir <&"$built" || true
    [ "$run" = "$1" ] && [ -n "$dir" ] && [ -d "$dir" ] && { echo "$dir"; return; }
    echo "test-sanitized: the $1 build failed:" >&2
    cat "$logs/$1" >&2
    return 1
}

# No test may reach the internet: the runs have only loopback where the system allows it. A run
# that finds no test has failed: its build did not make them.
tested=()
run_tests() {
    tested+=("$1")
    (cd "$1" && shift && bash "$root/scripts/without-network.sh" \
        ctest --output-on-failure --no-tests=error --parallel "$CORVANTA_JOBS" --timeout 600 "$@")
}
# The whole suite runs under ASan but for what runs no code of ours anew. The test of lines that
# must not compile runs only the compiler. The desktop tests run the same code of ours under every
# window manager, and each manager's own ways are checked in the plain run: here they run without
# one, under jwm and openbox killed midway (reparenting managers, and the one that ends) and under
# xfwm4 (a compositing one), and leave out openbox, fluxbox and IceWM, mutter and KWin, the
# slowest. The differential test's generated programs take each path of our compiler in a tenth
# of the plain run's count (5 a shard); most of each one's time goes into glslang and the driver,
# which are not built here. The forty-five starts of listed files "whatever their text says" run
# the follower and the game search that the other native game tests run here too, and take longer
# than a test may under ASan. The launch trees run here beside a load, where their races show,
# the first six of the plain run's twelve: the load takes both cores of a small machine for as
# long as they run. The quiet run of the trees is the plain run's. The overlay's place in the
# stack, the slowest of the desktop tests, runs here without a manager and under xfwm4; jwm's and
# a killed openbox's handling of it is their own, and what our code does when the manager goes
# runs here in the windows' own tests. The tests that race another user for a folder's names try 3 times
# each (CORVANTA_RACE_TRIES): every try runs the same code, and the plain run's many tries look
# for the rare interleaving.
address_excluded='^(LogFormatChecksTest\..*|Desktops/.*/(openbox|fluxbox|icewm|mutter|kwin)( .*)?'
address_excluded+='|Desktops/OverlayStackTest\..*/(jwm|openbox_killed)( .*)?'
address_excluded+='|NativeGameTest\.TheGameIsFoundFromTheRunOfItsListedFileWhateverItsTextSays'
address_excluded+='|LaunchTreesTest\..*)$'
run_address() {
    local address
    # Called on the left of ||, where set -e does not act: a failed build is checked here.
    address=$(tree address) || return 1
    CORVANTA_DIFFERENTIAL_SEEDS=5 CORVANTA_RACE_TRIES=3 CORVANTA_LAUNCH_TREE_SEEDS=${CORVANTA_LAUNCH_TREE_SEEDS:-6} \
        ASAN_OPTIONS=detect_stack_use_after_return=1:strict_init_order=1 UBSAN_OPTIONS=print_stacktrace=1 \
        LSAN_OPTIONS="suppressions=$sanitizers/leaks.supp:print_suppressions=0" \
        run_tests "$address" -E "$address_excluded"
}
run_thread() {
    local thread
    thread=$(tree thread) || return 1
    TSAN_OPTIONS="suppressions=$sanitizers/races.supp:second_deadlock_stack=1" \
        run_tests "$thread" -R "^($thread_suites)\." -E "$thread_excluded"
}
for run in "${runs[@]}"; do
    case $run in
      address) run_address || failed+=("the tests under ASan and UBSan") ;;
      thread) run_thread || failed+=("the tests under TSan") ;;
    esac
    phase "the $run tests are done"
done
wait "$builder" || true
[ ${#failed[@]} -eq 0 ] && exit 0
# The names of the failed tests come again at the end, where a report that keeps only the last
# lines of the run still shows them.
for dir in "${tested[@]}"; do
    list="$dir/Testing/Temporary/LastTestsFailed.log"
    [ ! -s "$list" ] || { echo "test-sanitized: failed in $(basename "$dir"):"; sed 's/^/  /' "$list"; } >&2
done
echo "test-sanitized: failed: ${failed[*]}" >&2
exit 1
