# Sourced first by the Windows tests: a step that stops a test names itself, its line and its
# status on stderr, so that no test ends without saying why.
set -eEuo pipefail
trap 'echo "${0##*/}: line $LINENO: \"$BASH_COMMAND\" failed with status $?" >&2' ERR
# A test stopped from outside (a timeout) says so, and its EXIT trap still cleans up.
trap 'echo "${0##*/}: stopped by a signal" >&2; exit 1' INT TERM
