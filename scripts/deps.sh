#!/bin/sh
# Installs the Debian 12 packages that the build, the program and the tests
# need, but only those that are missing (a second run is quick).
set -eu

PACKAGES="
  cmake ninja-build g++ make pkg-config ccache clang-format
  clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-svg-dev libqscintilla2-qt6-dev qt6-webengine-dev libgl-dev
  libhunspell-dev hunspell-en-us hunspell-de-de hunspell-hu
  libssl-dev openssl
  gettext
  dpkg-dev file desktop-file-utils appstream groff-base
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core fontconfig poppler-utils
  python3 python3-xlib
  lftp proftpd-core proftpd-mod-crypto python3-pyftpdlib python3-openssl ftp-proxy
"
# The benchmarks measure against other tools side by side.
if [ "${1:-}" = "--bench" ]; then
  PACKAGES="$PACKAGES geany ripgrep"
fi

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "Missing packages:$missing (run as root to install them)" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y --no-install-recommends $missing
