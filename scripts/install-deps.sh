#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12; does nothing when all is there.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libzip-dev zipcmp zipmerge ziptool libisal-dev libexpat1-dev libfreexl-dev libxlsxwriter-dev
  libboost-dev libgsl-dev libnlopt-cxx-dev nlohmann-json3-dev libcpp-httplib-dev
  qt6-base-dev qt6-charts-dev libgl-dev libqt6opengl6-dev
  qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  nodejs npm
  fonts-dejavu-core fonts-noto-color-emoji xvfb xauth
  chromium
  python3 python3-openpyxl
  postgresql libpq-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    # npm may come with the machine's own Node.js rather than from Debian.
    if [ "$p" = npm ] || [ "$p" = nodejs ]; then command -v "${p/nodejs/node}" >/dev/null && continue; fi
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Front-end and test-data packages, pinned by package-lock.json.
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
