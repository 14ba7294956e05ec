# Sourced. Exports SOURCE_DATE_EPOCH, the time of the commit being built unless the caller set it,
# so that every time stamp an artefact holds is the commit's and the same commit gives the same
# bytes. A tree without git history takes the newest time of CMakeLists.txt.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$(dirname "${BASH_SOURCE[0]}")" log -1 --format=%ct 2>/dev/null ||
    stat -c %Y "$(dirname "${BASH_SOURCE[0]}")/../../CMakeLists.txt")
fi
export SOURCE_DATE_EPOCH
