#!/usr/bin/env bash
# OpenCV's file functions know emscripten's POSIX file system as they know Linux's: without them,
# cv::tempfile fails and with it every decoder that reads through a file (Sun raster).
#   opencv-files.sh OPENCV_SOURCE
set -euo pipefail
file=$1/modules/core/src/utils/filesystem.cpp
sed -i 's/defined __linux__ || defined __APPLE__ || defined __HAIKU__ || defined __FreeBSD__/& || defined __EMSCRIPTEN__/' "$file"
[ "$(grep -c __EMSCRIPTEN__ "$file")" -ge 3 ]
