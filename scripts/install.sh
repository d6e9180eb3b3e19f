#!/bin/sh
# Copies the built programs and the shipped folders into the program folder
# ($QUIREDESK_HOME, default ~/.local/share/quiredesk) and adds a menu entry.
# The database and the configuration there are kept; the ready-made database is copied only when
# the folder has none.
set -e
SRC=$(cd "$1" && pwd)
DATA=${XDG_DATA_HOME:-$HOME/.local/share}
PREFIX=${QUIREDESK_HOME:-$DATA/quiredesk}
mkdir -p "$PREFIX/Custom" "$PREFIX/backup" "$PREFIX/Import"
# The notebook's folder is its owner's alone: the built-in key is the same on every machine.
chmod 700 "$PREFIX" "$PREFIX/backup" "$PREFIX/Import"
for prog in quiredesk lumiscope quirectl; do
    [ -x "$SRC/$prog" ] && install -m 755 "$SRC/$prog" "$PREFIX/$prog.new" && mv -f "$PREFIX/$prog.new" "$PREFIX/$prog"
done
for module in libquire_ppocr.so libquire_papercv.so libquire_pdf.so; do
    [ ! -f "$SRC/$module" ] || install -m 644 "$SRC/$module" "$PREFIX/$module"
done
cp -R "$SRC/Custom/." "$PREFIX/Custom/"
[ ! -d "$SRC/ppocr" ] || { mkdir -p "$PREFIX/ppocr" && cp -R "$SRC/ppocr/." "$PREFIX/ppocr/"; }
[ -f "$PREFIX/Mindora_Quire_V4.db" ] || install -m 600 "$SRC/Mindora_Quire_V4.db" "$PREFIX/Mindora_Quire_V4.db"
# A notebook and configuration kept from an older install become private too.
chmod 600 "$PREFIX/Mindora_Quire_V4.db"
[ ! -f "$PREFIX/Quire_Config.ini" ] || chmod 600 "$PREFIX/Quire_Config.ini"

# The desktop's menu entry and icon.
ROOT=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$DATA/applications" "$DATA/icons/hicolor/scalable/apps"
cp "$ROOT/resources/quiredesk.svg" "$DATA/icons/hicolor/scalable/apps/quiredesk.svg"
cat > "$DATA/applications/quiredesk.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=翠岚思笺错题本
Name[zh_CN]=翠岚思笺错题本
GenericName=错题本
Comment=收集、整理和输出错题
Exec="$PREFIX/quiredesk"
Path=$PREFIX
Icon=quiredesk
Terminal=false
Categories=Education;Office;
DESKTOP
command -v update-desktop-database >/dev/null 2>&1 && update-desktop-database "$DATA/applications" 2>/dev/null || true
echo "quiredesk installed in $PREFIX"
