#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and play the game.
# Runs apt-get as root, or through sudo otherwise. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git python3
  nlohmann-json3-dev libstb-dev libcli11-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libopenal-dev libgles-dev libegl-dev libgl1-mesa-dri
  librsvg2-bin sox fonts-dejavu-core
  clang clang-format libclang-rt-14-dev
  emscripten nodejs npm chromium
)

# Tools that may come from elsewhere than Debian (a newer Node.js brings its own npm): a
# package is not needed when its command is already there.
declare -A provides=([nodejs]=node [npm]=npm [chromium]=chromium)

missing=()
for p in "${packages[@]}"; do
  if [ -n "${provides[$p]:-}" ] && command -v "${provides[$p]}" >/dev/null 2>&1; then continue; fi
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
echo "installing: ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
