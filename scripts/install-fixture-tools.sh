#!/usr/bin/env bash
# Installs the tools that regenerate the reference fixtures in tests/fixtures (R and its TTR
# package; NumPy and SciPy for the system Python). Neither the build nor the tests need them: the
# fixtures are committed.
set -euo pipefail

packages=(r-base-core r-cran-ttr python3-numpy python3-scipy)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
