#!/usr/bin/env bash
# OpenCV's source as the browser builds it:
# - Its file functions know emscripten's POSIX file system as they know Linux's: without them,
#   cv::tempfile fails and with it every decoder that reads through a file (Sun raster).
# - Only the sources whose objects the module links are compiled. The cascade detector needs no
#   calib3d (only the QR code detector does), which takes calib3d, features2d and flann out too.
#   Should the module come to need one of these after all, its link names the missing symbol.
#   opencv-sources.sh OPENCV_SOURCE
set -euo pipefail
modules=$1/modules
file=$modules/core/src/utils/filesystem.cpp
sed -i 's/defined __linux__ || defined __APPLE__ || defined __HAIKU__ || defined __FreeBSD__/& || defined __EMSCRIPTEN__/' "$file"
[ "$(grep -c __EMSCRIPTEN__ "$file")" -ge 3 ]

objdetect=$modules/objdetect/CMakeLists.txt
sed -i '/^    opencv_calib3d$/d' "$objdetect"
if grep -q calib3d "$objdetect"; then exit 1; fi

unlinked=(
  core/src/{async,batch_distance,bindings_utils,command_line_parser,conjugate_gradient}.cpp
  core/src/cuda_{gpu_mat,gpu_mat_nd,host_mem,info,stream}.cpp
  core/src/{directx,downhill_simplex,gl_core_3_1,glob,hal_internal,lda,lpsolver,ocl,opengl,ovx}.cpp
  core/src/{parallel_impl,persistence_json,persistence_yml,stl,types,va_intel}.cpp
  core/src/opencl/runtime/opencl_{clblas,clfft,core}.cpp
  core/src/parallel/parallel_{openmp,tbb}.cpp core/src/utils/{datafile,samples}.cpp
  imgproc/src/{accum,accum.dispatch,approx,blend,canny,clahe,color_yuv.dispatch,colormap}.cpp
  imgproc/src/{connectedcomponents,contours,convhull,corner,cornersubpix,demosaicing,deriv}.cpp
  imgproc/src/{distransform,emd,featureselect,floodfill,gabor,generalized_hough,geometry}.cpp
  imgproc/src/{grabcut,hough,imgwarp,intelligent_scissors,intersection,linefit,lsd,main}.cpp
  imgproc/src/{matchcontours,min_enclosing_triangle,moments,morph.dispatch,phasecorr}.cpp
  imgproc/src/{pyramids,rotcalipers,samplers,segmentation,shapedescr,spatialgradient}.cpp
  imgproc/src/{subdivision2d,utils}.cpp
  objdetect/src/{cascadedetect_convert,detection_based_tracker,face_detect,face_recognize}.cpp
  objdetect/src/{hog,main,qrcode,qrcode_encoder}.cpp
)
for source in "${unlinked[@]}"; do
  rm "$modules/$source"
done
