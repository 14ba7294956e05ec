#!/usr/bin/env bash
# Builds the libraries the Windows build needs from Debian's source packages, once, into a folder
# keyed by their pinned versions, and prints that folder.
#
#   deps.sh               builds what is missing (or unpacks $PRAVIK_WINDOWS_DEPS, see below)
#   deps.sh --pack FILE   writes the built folder as one tar.xz, as a CI cache would keep it
#   deps.sh --key         prints the key, which names the folder and such a file
#   deps.sh --versions    prints the source packages built, NAME=VERSION
#
# PRAVIK_WINDOWS_DEPS=FILE unpacks such a file instead of building, when its key is ours.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/debian-source/image-libraries.sh"
jobs=${PRAVIK_JOBS:-6}

libraries=(zlib libpng1.6 libjpeg-turbo libwebp tiff freetype harfbuzz opencv qt6-base)
mapfile -t versions < <(versions_of "${libraries[@]}")
# Raised whenever the way these are built changes, so that an old cache is not taken for a new one.
recipe=4
key=$(printf '%s\n' "recipe=$recipe" "${versions[@]}" | sha256sum | cut -c1-16)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pravik
prefix=$cache/windows-$key
toolchain=$root/cmake/MinGW-w64.cmake
triple=x86_64-w64-mingw32

# The copyright file of each source package beside the libraries, for the setup program's notices
# (scripts/windows/components.sh); for a folder built before they were kept, from the source.
keep_copyrights() {
  local v name version tarball kept
  for v in "${versions[@]}"; do
    name=${v%%=*}
    version=${v#*=}
    kept=$prefix/share/debian-copyright/$name
    [ -f "$kept" ] && continue
    tarball=$debian_source_dir/files/${name}_${version#*:}.debian.tar.xz
    if [ ! -f "$tarball" ]; then
      debian_source_prepare
      (cd "$debian_source_dir/files" && debian_source_apt source --download-only "$name=$version" >&2)
    fi
    mkdir -p "${kept%/*}"
    tar -xJOf "$tarball" debian/copyright >"$kept.new"
    mv "$kept.new" "$kept"
  done
}

if [ "${1:-}" = --versions ]; then
  printf '%s\n' "${versions[@]}"
  exit 0
fi
if cached_build windows "$key" "${PRAVIK_WINDOWS_DEPS:-}" "$@"; then
  keep_copyrights
  echo "$prefix"
  exit 0
fi

work=$cache/windows-work-$key
mkdir -p "$work" "$prefix"
export PRAVIK_WINDOWS_PREFIX=$prefix
cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$prefix"
  -DBUILD_SHARED_LIBS=OFF)

build_zlib $triple-gcc-posix $triple-ar
build_libpng
build_libjpeg_turbo -DWITH_SIMD=ON
build_libwebp
build_tiff

if ! done_already freetype; then
  fetch freetype
  cmake_step freetype -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
  mark_done freetype
fi

if ! done_already harfbuzz; then
  fetch harfbuzz
  cmake_step harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GDI=OFF \
    -DHB_HAVE_UNISCRIBE=OFF -DHB_HAVE_DIRECTWRITE=OFF
  mark_done harfbuzz
fi

if ! done_already opencv; then
  bash "$root/scripts/debian-source/opencv.sh" --prefix "$prefix" --toolchain "$toolchain" \
    --work "$work" --jobs "$jobs" --edit "$root/scripts/windows/opencv-sources.sh"
  mark_done opencv
fi

# Qt links the zlib, PNG, FreeType and HarfBuzz built above, as Debian's own Qt links the system's
# (its bundled copies are more to compile, HarfBuzz's above all), and takes its bundled PCRE2
# (kept in Debian's source) and Debian's host tools of the same version.
# Left out is what nothing here ships or uses: the Direct2D platform plugin and the image format
# plugins (only qwindows, qoffscreen and the Vista style are copied beside the programs), and
# widgets, dialogs and text formats the window never makes. Fusion stays, since the offscreen
# platform that the tests use draws with it, and so do the main window, its tool bar and the input
# dialog, whose headers Qt 6.4's own sources include whatever the features say.
qt_unused=(direct2d1_1 jpeg gif ico textodfwriter textmarkdownreader textmarkdownwriter pdf movie
  systemtrayicon undocommand undostack undogroup undoview graphicsview graphicseffect mdiarea
  calendarwidget datetimeedit wizard colordialog fontdialog
  fontcombobox lcdnumber dial splashscreen columnview keysequenceedit toolbox commandlinkbutton
  datawidgetmapper errormessage progressdialog tablewidget treewidget listwidget
  textbrowser syntaxhighlighter style_stylesheet)
qt_off=()
for feature in "${qt_unused[@]}"; do qt_off+=("-DFEATURE_$feature=OFF"); done
# Core and Gui are built at -O2 as the rest of Qt is, and as Debian builds all of it, rather than at
# the -O3 that Qt's own build gives these two.
qt_o2=(-DQT_USE_DEFAULT_CMAKE_OPTIMIZATION_FLAGS=ON "-DCMAKE_C_FLAGS_RELEASE=-DNDEBUG -O2"
  "-DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG -O2")
if ! done_already qtbase; then
  fetch qt6-base
  bash "$root/scripts/windows/qt-sources.sh" "$work/qt6-base"
  cmake -G Ninja -S "$work/qt6-base" -B "$work/qt6-base-build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "${qt_o2[@]}" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_system_zlib=ON -DFEATURE_system_png=ON -DFEATURE_system_jpeg=OFF \
    -DFEATURE_system_freetype=ON -DFEATURE_system_harfbuzz=ON -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
    -DFEATURE_xml=OFF -DFEATURE_testlib_selfcover=OFF \
    -DFEATURE_tabletevent=OFF "${qt_off[@]}"
  cmake --build "$work/qt6-base-build" -j "$jobs"
  cmake --install "$work/qt6-base-build"
  mark_done qtbase
fi

keep_copyrights
touch "$prefix/.complete"
rm -rf "$work"
echo "$prefix"
