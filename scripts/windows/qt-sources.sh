#!/usr/bin/env bash
# Qt's source as the Windows build compiles it:
# - The plugins that the programs load take the precompiled header of the module they build on,
#   as Core, Gui and Widgets do: without one, each of their sources parses those headers anew,
#   which is most of their build.
# - The minimal platform plugin, which nothing ships or tests, is not built.
#   qt-sources.sh QT_SOURCE
set -euo pipefail
plugins=$1/src/plugins
pch() { echo "qt_update_precompiled_header($2 \"\${PROJECT_SOURCE_DIR}/src/$3\")" >>"$plugins/$1/CMakeLists.txt"; }
pch platforms/windows QWindowsIntegrationPlugin gui/kernel/qt_gui_pch.h
pch platforms/offscreen QOffscreenIntegrationPlugin gui/kernel/qt_gui_pch.h
pch styles/windowsvista QWindowsVistaStylePlugin widgets/kernel/qt_widgets_pch.h
sed -i '/^    add_subdirectory(minimal)$/d' "$plugins/platforms/CMakeLists.txt"
! grep -q 'add_subdirectory(minimal)' "$plugins/platforms/CMakeLists.txt"
