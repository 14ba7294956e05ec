#!/usr/bin/env bash
# OpenCV's source as the browser builds it:
# - Its file functions know emscripten's POSIX file system as they know Linux's: without them,
#   cv::tempfile fails and with it every decoder that reads through a file (Sun raster).
# - Only the sources whose objects the module links are compiled (opencv-unlinked.sh, and below
#   what the Windows programs link but the module does not).
#   opencv-sources.sh OPENCV_SOURCE
set -euo pipefail
file=$1/modules/core/src/utils/filesystem.cpp
sed -i 's/defined __linux__ || defined __APPLE__ || defined __HAIKU__ || defined __FreeBSD__/& || defined __EMSCRIPTEN__/' "$file"
[ "$(grep -c __EMSCRIPTEN__ "$file")" -ge 3 ]

bash "$(dirname "$0")/../debian-source/opencv-unlinked.sh" "$1" \
  core/src/{glob,persistence_json,persistence_yml}.cpp core/src/utils/datafile.cpp \
  imgproc/src/{color_yuv.dispatch,demosaicing}.cpp objdetect/src/cascadedetect_convert.cpp
