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
  # a file system whose daemon can be stopped, which must not hold the follower of games' runs
  bindfs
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
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
