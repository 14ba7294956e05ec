#!/usr/bin/env bash
# Takes out of OpenCV's source what no program of a cross build links, so that it is not compiled.
# objdetect's QR code detector alone pulls calib3d, features2d and flann into the build; the
# programs use its cascades only, so it goes and they are not built. The sources below are those
# that neither the Windows programs nor the browser's module link (the linker's trace of each);
# a caller names those that its own programs leave out besides. A source goes with its copies for
# other CPUs, or they would compile for nothing. Should a program come to need one of them after
# all, its link fails and names the missing symbol.
#   opencv-unlinked.sh OPENCV_SOURCE [MODULE/src/FILE.cpp...]
set -euo pipefail
modules=$1/modules
shift

objdetect=$modules/objdetect
sed -i '/^ *opencv_calib3d$/d' "$objdetect/CMakeLists.txt"
rm "$objdetect/src/qrcode_encoder_table.inl.hpp"

unlinked=(
  core/src/{async,batch_distance,bindings_utils,command_line_parser,conjugate_gradient}.cpp
  core/src/cuda_{gpu_mat,gpu_mat_nd,host_mem,info,stream}.cpp
  core/src/{directx,downhill_simplex,gl_core_3_1,hal_internal,lda,lpsolver,ocl,opengl,ovx}.cpp
  core/src/{parallel_impl,stl,types,va_intel}.cpp
  core/src/opencl/runtime/opencl_{clblas,clfft,core}.cpp
  core/src/parallel/parallel_{openmp,tbb}.cpp core/src/utils/samples.cpp
  imgproc/src/{accum,accum.dispatch,approx,blend,canny,clahe,colormap}.cpp
  imgproc/src/{connectedcomponents,contours,convhull,corner,cornersubpix,deriv}.cpp
  imgproc/src/{distransform,emd,featureselect,floodfill,gabor,generalized_hough,geometry}.cpp
  imgproc/src/{grabcut,hough,imgwarp,intelligent_scissors,intersection,linefit,lsd,main}.cpp
  imgproc/src/{matchcontours,min_enclosing_triangle,moments,morph.dispatch,phasecorr}.cpp
  imgproc/src/{pyramids,rotcalipers,samplers,segmentation,shapedescr,spatialgradient}.cpp
  imgproc/src/{subdivision2d,utils}.cpp
  objdetect/src/{detection_based_tracker,face_detect,face_recognize,hog,main,qrcode,qrcode_encoder}.cpp
)
for source in "${unlinked[@]}" "$@"; do
  rm "$modules/$source"
  name=${source%.cpp}
  case $name in
    # CMake makes its copies from NAME.simd.hpp.
    *.dispatch) name=${name%.dispatch}
      sed -i "/^ocv_add_dispatched_file(${name##*/} /d" "$modules/${source%%/*}/CMakeLists.txt" ;;
    *) rm -f "$modules/$name".{sse4_1,sse4_2,avx,avx2,avx512_skx}.cpp ;;
  esac
done
if grep -q calib3d "$objdetect/CMakeLists.txt" "$objdetect/src"/*.cpp; then exit 1; fi
