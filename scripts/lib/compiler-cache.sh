# Sourced by the build scripts: compiler_cache holds the CMake option that compiles through ccache,
# whose cache (~/.cache/ccache) every clone of the tree shares, paths taken relative to the clone.
# A caller's own -DCMAKE_CXX_COMPILER_LAUNCHER= after it wins.
compiler_cache=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=1
  compiler_cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
