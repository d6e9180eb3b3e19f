#!/bin/sh
# Installs the Debian 12 packages quiredesk needs, only those missing (no work on a second call).
set -e
PACKAGES="cmake g++ make pkg-config ccache clang-format
qt6-base-dev libqt6opengl6-dev libxkbcommon-dev qt6-charts-dev qt6-svg-dev qt6-translations-l10n
libsqlcipher-dev libzip-dev zip unzip
libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-eng
libxcb1-dev libxcb-keysyms1-dev fonts-noto-cjk xdg-utils shared-mime-info desktop-file-utils qt6-wayland"
if [ "$1" = "--test" ]; then
    PACKAGES="$PACKAGES libgtest-dev libbenchmark-dev xvfb xauth xdotool openbox wmctrl x11-utils imagemagick
libreoffice-writer-nogui poppler-utils libopencv-imgproc-dev
sway swaybg grim xdg-desktop-portal xdg-desktop-portal-wlr pipewire dbus"
fi
missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
