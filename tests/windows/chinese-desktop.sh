# Sourced by the tests that show windows under wine, after wine-env.sh, with $percent set: the desktop
# of a Chinese Windows at that scale.
# Its Chinese fonts, which a fresh prefix lacks, stand in for by WenQuanYi Zen Hei. Windows' own smooth
# their strokes at every size; this one's gasp table asks for no smoothing from 9 to 16 pixels, which
# wine obeys, and its unhinted strokes then break at the 11 or 12 pixels of a box's text. The tests
# give wine a copy that asks for smoothing at every size, as the fonts it stands in for do.
fonts="$WINEPREFIX/../fonts"
if [ ! -s "$fonts/wqy-zenhei.ttc" ]; then
  mkdir -p "$fonts"
  /usr/bin/python3 tests/windows/smooth-gasp.py /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc "$fonts/wqy-zenhei.ttc"
fi
cat >"$fonts/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><dir>$fonts</dir><cachedir>$fonts/cache</cachedir></fontconfig>
CONF
export FONTCONFIG_FILE=$fonts/fonts.conf
# SimSun (宋体) is the setup program's font and the window's buttons'; MS Shell Dlg wine's dialogs'.
for face in "宋体" "SimSun" "MS Shell Dlg" "MS Shell Dlg 2"; do
  set_registry 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' "$face" REG_SZ \
    "WenQuanYi Zen Hei"
done
# The screen's density, which Windows tells a per-monitor aware program.
set_registry 'HKCU\Control Panel\Desktop' LogPixels REG_DWORD $((96 * percent / 100))
