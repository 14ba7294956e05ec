# OpenCV asks pkg-config only when the target is UNIX; for Windows it would then miss FreeType and
# HarfBuzz, and the freetype module with them.
find_package(PkgConfig REQUIRED)
