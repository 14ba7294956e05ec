#!/usr/bin/env bash
# Turns the files a build used (one path a line on stdin: headers, libraries, programs, data) into
# the source packages they came from, one line each: NAME, VERSION, the copyright file, tab-separated,
# sorted. Files of Debian's packages are found with dpkg; files of packages built here from Debian's
# source are named by a map (--built FILE, lines of "NAME VERSION COPYRIGHT PATTERN..." whose shell
# patterns match whole paths). Fails, naming them, when used files belong to neither, so that
# nothing is linked in without its notice.
#
#   ... | scripts/release/components.sh [--built MAP] [--ignore PATTERN]...
#
# --ignore skips the project's own files (its source and build folders).
set -euo pipefail
built=""
ignore=()
while [ $# -gt 0 ]; do
  case $1 in
    --built) built=$2; shift 2 ;;
    --ignore) ignore+=("$2"); shift 2 ;;
    *) echo "components.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Whole paths, links resolved, each once.
grep -v '^$' | xargs -r -d '\n' realpath -e 2>/dev/null | sort -u >"$work/used" || true

# Shell patterns of only "*" as regular expressions, matched in one pass.
[ -n "$built" ] || built=/dev/null
printf '%s\n' "${ignore[@]}" >"$work/ignore"
awk -v found="$work/found" -v unowned="$work/unowned" '
  function regex(pattern) {
    gsub(/[.+?()[\]{}|^$\\]/, "\\\\&", pattern)
    gsub(/\*/, ".*", pattern)
    return "^" pattern "$"
  }
  FILENAME == ARGV[1] { if ($0 != "") ignored[regex($0)] = 1; next }
  FILENAME == ARGV[2] {
    if ($1 == "" || $1 ~ /^#/) next
    for (i = 4; i <= NF; i++) { n++; owner[n] = $1 "\t" $2 "\t" $3; match_of[n] = regex($i) }
    next
  }
  {
    for (r in ignored) if ($0 ~ r) next
    for (i = 1; i <= n; i++) if ($0 ~ match_of[i]) { print owner[i] >found; next }
    print >unowned
  }' "$work/ignore" "$built" "$work/used"
touch "$work/found" "$work/unowned"

# The rest through dpkg, which may know a file of the merged /usr under its old name in /lib or /bin.
dpkg_owners() {
  xargs -r -d '\n' dpkg -S 2>/dev/null | awk -F': ' '{
    n = split($1, owners, ", ")
    for (i = 1; i <= n; i++) { sub(/:[a-z0-9]+$/, "", owners[i]); print owners[i] "\t" $2 }
  }' || true
}
if [ -s "$work/unowned" ]; then
  dpkg_owners <"$work/unowned" >"$work/owners"
  cut -f2 "$work/owners" | sort -u | comm -23 "$work/unowned" - >"$work/orphans"
  sed -n 's#^/usr\(/\(lib\|lib64\|bin\|sbin\)/.*\)#\1#p' "$work/orphans" | dpkg_owners >"$work/owners-unmerged"
  cut -f2 "$work/owners-unmerged" | sed 's#^#/usr#' | sort -u | comm -23 "$work/orphans" - >"$work/unknown"
  if [ -s "$work/unknown" ]; then
    echo "components.sh: used, but of no Debian package and of none built here:" >&2
    sed 's/^/  /' "$work/unknown" >&2
    exit 1
  fi
  cut -f1 "$work/owners" "$work/owners-unmerged" | sort -u | while read -r package; do
    dpkg-query -W -f='${source:Package}\t${source:Version}\t/usr/share/doc/${Package}/copyright\n' "$package"
  done >>"$work/found"
fi
# One line per source package: the first binary package's copyright file stands for it.
sort -t $'\t' -k1,1 -u "$work/found"
