#!/usr/bin/env bash
# objdetect's QR code detector alone pulls calib3d, features2d and flann into the build, a quarter
# of its files; the programs use its cascades only, so the detector is left out and they are not
# built. A program that named it would fail to link rather than run without it.
#   opencv-cascades-only.sh OPENCV_SOURCE
set -euo pipefail
dir=$1/modules/objdetect
sed -i '/^ *opencv_calib3d$/d' "$dir/CMakeLists.txt"
rm "$dir/src/qrcode.cpp" "$dir/src/qrcode_encoder.cpp" "$dir/src/qrcode_encoder_table.inl.hpp"
! grep -q calib3d "$dir/CMakeLists.txt" "$dir/src"/*.cpp
