#!/usr/bin/env bash
# Registers the built program with this user's desktop as the handler of "zedevid://" links, so a
# link from the backend's mail (recovery, confirmation) opens in the program. Changes only the
# user's own desktop files; does nothing where the desktop tools are missing.
#   scripts/register-link-scheme.sh [PROGRAM]   (default: build/release/src/host/zedevid_app)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/release/src/host/zedevid_app}")
[ -x "$program" ] || { echo "register-link-scheme: no program at $program" >&2; exit 1; }
if ! command -v xdg-mime >/dev/null 2>&1; then
  echo "register-link-scheme: xdg-mime not found; links will not open the program" >&2
  exit 0
fi
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
# The Exec line quotes the path, which may hold spaces.
sed "s|^Exec=.*|Exec=\"$program\" %u|" packaging/zedevid.desktop >"$apps/zedevid.desktop"
xdg-mime default zedevid.desktop x-scheme-handler/zedevid
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database "$apps" >/dev/null 2>&1 || true
echo "zedevid:// links open $program"
