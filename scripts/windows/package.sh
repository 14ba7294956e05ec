#!/usr/bin/env bash
# Makes the Windows setup program, build-windows/Pravik-<version>-setup.exe, from the Windows build
# (scripts/windows/build.sh) and prints its path.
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
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-debug {} +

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
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out" -DLICENSE="$root/LICENSE" \
  "-X!addincludedir $build/setup" "$root/scripts/windows/pravik.nsi" >&2
echo "$out"
