#!/usr/bin/env bash
# OpenCV's source as the Windows programs link it: opencv-unlinked.sh, and the decoders of formats
# that are not built (their sources compile to nothing but OpenCV's headers).
#   opencv-sources.sh OPENCV_SOURCE
set -euo pipefail
bash "$(dirname "$0")/../debian-source/opencv-unlinked.sh" "$1" \
  imgcodecs/src/grfmt_{exr,gdal,gdcm,jpeg2000,jpeg2000_openjpeg}.cpp
