#!/usr/bin/env bash
# Runs a command against a Secret Service of its own: a private D-Bus session bus (dbus-run-session)
# with gnome-keyring's secrets component, whose login keyring lives in a scratch folder and is
# unlocked with a test password. The keyring daemon and the bus end with the command; the exit
# status is the command's. The command sees ZEDEVID_SECRET_SERVICE_SESSION=1.
#
#   tests/support/secret-service-session.sh ./build/test/tests/test_app_ui --gtest_filter='SecretService*'
set -euo pipefail

if [ "${ZEDEVID_SECRET_SERVICE_INSIDE:-}" != "1" ]; then
  for tool in dbus-run-session dbus-send gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null; then
      echo "secret-service-session.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2
      exit 2
    fi
  done
  export ZEDEVID_SECRET_SERVICE_INSIDE=1
  exec dbus-run-session -- "$0" "$@"
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zedevid-keyring.XXXXXX")
daemon_pid=""
cleanup() {
  if [ -n "$daemon_pid" ]; then kill "$daemon_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# The keyring and everything the daemon writes stay in the scratch folder; no desktop's settings
# choose another keychain backend.
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_KEYRING_CONTROL

# --unlock creates the login keyring with the password read from standard input and unlocks it;
# --start then brings up the secrets component on the bus.
printf 'test' | gnome-keyring-daemon --daemonize --unlock --components=secrets >"$scratch/daemon.env" 2>"$scratch/daemon.log"
gnome-keyring-daemon --start --components=secrets >>"$scratch/daemon.env" 2>>"$scratch/daemon.log"

# The daemon's own pid, asked of the bus, so that exactly it is ended.
if ! reply=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>&1); then
  echo "secret-service-session.sh: no Secret Service on the session bus: $reply" >&2
  cat "$scratch/daemon.log" >&2
  exit 1
fi
daemon_pid=$(printf '%s\n' "$reply" | awk '/uint32/ { print $2 }')

export ZEDEVID_SECRET_SERVICE_SESSION=1
status=0
"$@" || status=$?
exit "$status"
