#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, then the npm packages of the
# official-client test (scripts/install-node-modules.sh). Quick when all are present.
# The test build compiles with clang (libclang-rt-14-dev holds its sanitizer and libFuzzer runtimes);
# `install-deps.sh fuzz` is kept for scripts/run-fuzz.sh and now adds nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache lld pkg-config git ca-certificates tzdata python3
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpcre2-dev libicu-dev libssl-dev libfmt-dev libtbb-dev
  libcurl4-openssl-dev libboost-dev libcpp-httplib-dev
  postgresql postgresql-15 libpq-dev
  qt6-base-dev qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libgl-dev fonts-dejavu-core
  fonts-inter fonts-jetbrains-mono fonts-manrope fonts-symbola
  xvfb xauth imagemagick
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus nodejs
  # The runner's live link goes through ssh; its tests start an sshd and read the server start-up
  # script as cloud-init and PyYAML do.
  openssh-client openssh-server cloud-init python3-yaml
)
fuzz_packages=()

for list in "$@"; do
  case "$list" in
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    *) echo "install-deps.sh: unknown package list $list (known: fuzz)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# Debian packs npm apart from nodejs; other builds of nodejs carry it (and conflict with Debian's npm).
if ! command -v npm >/dev/null; then missing+=(npm); fi

if ((${#missing[@]} > 0)); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
"$(dirname "$0")/install-node-modules.sh"
