#!/usr/bin/env bash
# The source packages of what the Windows setup program ships (scripts/release/components.sh's
# lines): the libraries of scripts/windows/deps.sh that the programs link, the compiler's runtime,
# the import libraries and headers of MinGW-w64, the header-only libraries, Qt's translation and
# the face cascade. What it uses is read from the build itself: the headers its objects included,
# the libraries its link commands name and the files staged for the setup program; a file of
# none of these packages fails it.
#
#   scripts/windows/components.sh BUILD STAGE
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "$1")
stage=$(realpath "$2")
prefix=$(sed -n 's/^PRAVIK_WINDOWS_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Where each source package of deps.sh installed its files.
declare -A installed=(
  [zlib]="include/zlib.h include/zconf.h lib/libz.a"
  [libpng1.6]="include/png*.h include/libpng16/* lib/libpng*.a"
  [libjpeg-turbo]="include/jconfig.h include/jerror.h include/jmorecfg.h include/jpeglib.h lib/libjpeg.a"
  [libwebp]="include/webp/* lib/libwebp*.a lib/libsharpyuv.a"
  [tiff]="include/tiff*.h lib/libtiff*.a"
  [freetype]="include/freetype2/* lib/libfreetype.a"
  [harfbuzz]="include/harfbuzz/* lib/libharfbuzz*.a"
  [opencv]="include/opencv4/* lib/libopencv_*.a lib/opencv4/3rdparty/*"
  [qt6-base]="include/Qt* lib/libQt6* bin/Qt6*.dll plugins/* mkspecs/*"
)
set -f
while IFS== read -r name version; do
  [ -n "${installed[$name]:-}" ] || { echo "components.sh: deps.sh builds $name, whose files are not named here" >&2; exit 1; }
  printf '%s %s %s' "$name" "$version" "$prefix/share/debian-copyright/$name"
  for pattern in ${installed[$name]}; do printf ' %s' "$prefix/$pattern"; done
  echo
done < <(bash "$root/scripts/windows/deps.sh" --versions) >"$work/built"
set +f

programs=(bin/pravik.exe bin/pravik-check.exe)
{
  # The headers of the shipped programs' objects (not the tests'), relative ones in the build.
  ninja -C "$build" -t deps | awk -v build="$build" '
    /^[^ ]/ { keep = $1 ~ /^(files|check|report|workflow|cli|ui|app)\// ; next }
    keep && NF { print ($1 ~ /^\// ? "" : build "/") $1 }'
  # Their link commands' libraries: paths, and -l names looked up as the linker does.
  for program in "${programs[@]}"; do
    ninja -C "$build" -t commands "$program" | tail -n 1 | tr ' ' '\n'
  done | sort -u >"$work/link"
  grep '^/.*\.a$' "$work/link" || true
  sed -n 's/^-l//p' "$work/link" | while read -r library; do
    for dir in "$prefix/lib" /usr/x86_64-w64-mingw32/lib /usr/lib/gcc/x86_64-w64-mingw32/12-posix; do
      for file in "$dir/lib$library.a" "$dir/lib$library.dll.a"; do
        [ -f "$file" ] && { echo "$file"; continue 3; }
      done
    done
    echo "components.sh: the link names -l$library, found nowhere" >&2
    exit 1
  done
  # The compiler's own start files and runtime, which it links without naming them.
  x86_64-w64-mingw32-g++-posix -print-file-name=crt2.o
  x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++.a
  x86_64-w64-mingw32-g++-posix -print-file-name=libmingwex.a
  # Each staged file, by where the build took it from.
  (cd "$stage" && find . -type f | sed 's|^\./||') | while read -r file; do
    case $file in
      pravik.exe | pravik-check.exe | qt.conf | LICENSE.txt | THIRD-PARTY-NOTICES.txt) continue ;;
      opencvRes.xml) sed -n 's/^PRAVIK_CASCADE_SOURCE:[A-Z]*=//p' "$build/CMakeCache.txt"; continue ;;
    esac
    for candidate in "$prefix/bin/$file" "$prefix/$file" /usr/lib/gcc/x86_64-w64-mingw32/12-posix/"$file" \
      /usr/x86_64-w64-mingw32/lib/"$file" /usr/share/qt6/"$file"; do
      [ -f "$candidate" ] && { echo "$candidate"; continue 2; }
    done
    echo "$stage/$file"
  done
} | bash "$root/scripts/release/components.sh" --built "$work/built" --ignore "$root/*" --ignore "$build/*"
