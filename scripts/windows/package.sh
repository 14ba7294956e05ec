#!/usr/bin/env bash
# Makes the Windows setup program, build-windows/Pravik-<version>-setup.exe, from the Windows build
# (scripts/windows/build.sh), with THIRD-PARTY-NOTICES.txt beside the programs and its CycloneDX
# bill of materials beside it (.cdx.json, validated), and prints its path. The same build gives the
# same bytes.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$(realpath "${PRAVIK_WINDOWS_BUILD_DIR:-build-windows}")
bin=$build/bin
version=$(sed -n 's/^project(Pravik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$build/setup/files
rm -rf "$build/setup"
mkdir -p "$stage"

# What the programs load: their DLLs, Qt's plugins and translation, the cascade; not the tests'.
(cd "$bin" && cp --parents pravik.exe pravik-check.exe opencvRes.xml qt.conf \
  Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libstdc++-6.dll libgcc_s_seh-1.dll libssp-0.dll \
  libwinpthread-1.dll plugins/platforms/qwindows.dll plugins/styles/qwindowsvistastyle.dll \
  translations/qtbase_zh_CN.qm "$stage/")
cp LICENSE "$stage/LICENSE.txt"

# The notices of everything the programs hold that is not Pravik's, made from what the build used;
# the licence page shows them after Pravik's licence.
bash scripts/windows/components.sh "$build" "$stage" >"$build/setup/components.tsv"
qt_version=$(awk -F'\t' '$1 == "qt6-base" { print $2 }' "$build/setup/components.tsv")
bash scripts/release/notices.sh "The Windows setup program of Pravik $version" "$build/setup/components.tsv" \
  "Qt ($qt_version) is used under the GNU Lesser General Public License, version 3, whose text
follows at the end. Its libraries are the DLLs Qt6Core.dll, Qt6Gui.dll and Qt6Widgets.dll and the
plugins in the folder plugins, installed beside the programs, which load them at run time: they are
Qt's own, built unchanged from Debian's source package qt6-base $qt_version by
scripts/windows/deps.sh of Pravik's source, and may be replaced by a compatible build of Qt." |
  sed 's/$/\r/' >"$stage/THIRD-PARTY-NOTICES.txt"
# UTF-8 with its mark, which NSIS needs to read a text as UTF-8.
{ printf '\357\273\277'; sed 's/$/\r/' LICENSE; printf '\r\n'; cat "$stage/THIRD-PARTY-NOTICES.txt"; } \
  >"$build/setup/licence.txt"

# The same commit gives the same setup program: every time stamp (the files', the PE headers' that
# strip writes, NSIS's own) is the commit's.
source scripts/lib/source-date.sh
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-debug {} +
find "$stage" "$build/setup/licence.txt" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

# Install and remove file by file, so that the uninstaller takes nothing it did not bring.
(cd "$stage"
  find . -type d | sort | sed 's|^\./\?||' | while read -r dir; do
    printf 'SetOutPath "$INSTDIR%s"\n' "${dir:+\\${dir//\//\\}}"
    find "./$dir" -maxdepth 1 -type f | sort | while read -r file; do
      printf 'File "%s"\n' "$stage/${file#./}"
    done
  done >"$build/setup/files.nsh"
  { find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|RMDir "$INSTDIR\\&"|'
  } >"$build/setup/remove.nsh")

out=$build/Pravik-$version-setup.exe
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out" -DLICENSE="$build/setup/licence.txt" \
  -DICON="$build/pravik.ico" \
  "-X!addincludedir $build/setup" "$root/scripts/windows/pravik.nsi" >&2
# Its bill of materials beside it, validated.
/usr/bin/python3 scripts/release/sbom.py "$out" "$(basename "$out")" "$version" application \
  "$build/setup/components.tsv" >"$out.cdx.json"
bash tests/release/sbom/validate.sh "$out.cdx.json" >&2
echo "$out"
