#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Corvanta needs.
# Does nothing when all of them are present already.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ make pkg-config ccache python3 lld
  # the layout check of the sources
  clang-format-14
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev locales
  # a network namespace with only loopback for the test run
  iproute2
  # core services
  libcurl4-openssl-dev libssl-dev zlib1g-dev libminizip-dev
  # effect compiler (glslang is the reference of its differential test)
  spirv-headers spirv-tools glslang-tools
  # effect runtime, windows and interface
  libstb-dev libvulkan-dev mesa-vulkan-drivers vulkan-validationlayers
  libglfw3-dev libimgui-dev libx11-dev libxi-dev libxext-dev libxrandr-dev libfontconfig-dev
  # the message box of a start that fails, drawn with Xlib and Xft
  libxft-dev
  # window capture
  libxcomposite-dev libxdamage-dev libxrender-dev libxcb-shm0-dev libx11-xcb-dev
  # the process behind a window that does not name it
  libxres-dev
  # desktop services: opening files, the trash
  xdg-utils libglib2.0-bin
  # access lists, and group members from systemd's user database, that the folder checks are
  # tested against
  acl libnss-systemd
  # the interface kit's shader compiler and fonts, and a system face its tests merge in
  glslang-tools fonts-inter fonts-dejavu-core
  fonts-droid-fallback  # a large CJK fallback face, as many users' machines have: the tests see it too
  # displays for window tests, typed keys and clicks, a system tray; the overlay's place in the
  # stack is tested under several window managers
  xvfb xauth jwm openbox fluxbox icewm xfwm4 dbus-daemon libxtst-dev trayer x11-utils
  # GNOME's and KDE's window managers, as most players have them
  mutter kwin-x11 kwin-style-breeze  # KWin draws its title bars with Breeze
  # games as Linux players run them: a Windows game built here and run by Wine, and plain GLX
  wine gcc-mingw-w64-x86-64 mesa-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive

# A fresh Debian often upgrades itself at first boot, and another package manager then holds the
# package locks for a while: the set-up waits for them, blocking on the locks themselves, says so
# once, and fails only when they are not freed in time.
lock_minutes=5
deadline=$((SECONDS + lock_minutes * 60))
waiting_said=0
# apt and dpkg take fcntl locks, which flock(1) does not see; perl-base is always installed. With
# "wait" it blocks until the lock is free or the seconds have passed. Exit status: 0 free, 2 freed
# after a wait, 3 held.
lock_state() {
  perl -MFcntl -e '
    my ($path, $how, $seconds) = @ARGV;
    open(my $lock, "+<", $path) or exit 0;
    my $whole = pack("s s x4 q q i x4", F_WRLCK, 0, 0, 0, 0);
    exit 0 if fcntl($lock, F_SETLK, $whole);
    exit 3 unless $how eq "wait";
    $SIG{ALRM} = sub { exit 3 };
    alarm $seconds;
    exit(fcntl($lock, F_SETLKW, $whole) ? 2 : 3);
  ' "$@"
}
wait_for_locks() {
  local lock status left
  for lock in /var/lib/apt/lists/lock /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock; do
    [ -e "$lock" ] || continue
    status=0
    lock_state "$lock" look || status=$?
    [ "$status" -eq 0 ] && continue
    if [ "$waiting_said" -eq 0 ]; then
      echo "install-deps: waiting for another package manager to finish (up to $lock_minutes minutes)"
      waiting_said=1
    fi
    left=$((deadline - SECONDS))
    status=0
    [ "$left" -gt 0 ] && { lock_state "$lock" wait "$left" || status=$?; }
    if [ "$left" -le 0 ] || [ "$status" -eq 3 ]; then
      echo "install-deps: another package manager still holds $lock after $lock_minutes minutes;" \
        "run this again once it has finished" >&2
      return 1
    fi
  done
}

wait_for_locks
# apt-get update has no lock timeout of its own: when another package manager took the lists
# again before it started, it waits for them once more.
until apt-get update -qq; do
  status=0
  lock_state /var/lib/apt/lists/lock look || status=$?
  [ "$status" -eq 3 ] || exit 1
  wait_for_locks
done
wait_for_locks
# apt-get waits by itself for a lock taken again in between, until the same deadline.
left=$((deadline - SECONDS))
apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=$((left > 1 ? left : 1)) "${missing[@]}"
