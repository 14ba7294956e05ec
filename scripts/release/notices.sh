#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt for an artefact from the lines of scripts/release/components.sh:
# for each source package its version, where its source is, and its Debian copyright file as it
# stands; then the whole text of every licence that those files point at in
# /usr/share/common-licenses, which a system without Debian lacks.
#
#   scripts/release/notices.sh "WHAT" COMPONENTS [MORE] >THIRD-PARTY-NOTICES.txt
#
# WHAT names the artefact ("The Windows setup program of Pravik 1.0.1"); MORE, a paragraph put
# after the introduction, says what holds for one of them in particular.
set -euo pipefail
what=$1
components=$2
rule=$(printf '=%.0s' $(seq 78))

cat <<TEXT
THIRD-PARTY NOTICES

$what holds code of the software below, each built from the Debian source
package named, at the version named. Its source is Debian's source package
(apt-get source NAME=VERSION, or https://snapshot.debian.org/package/NAME/VERSION/),
and the way Pravik builds it is in Pravik's own source. Each section is the
copyright file of that package as Debian ships it; the licence texts that
those files point at follow at the end.
TEXT
[ -z "${3:-}" ] || printf '\n%s\n' "$3"

licences=()
while IFS=$'\t' read -r name version copyright; do
  printf '\n%s\n%s %s\n%s\n\n' "$rule" "$name" "$version" "$rule"
  cat "$copyright"
  mapfile -t -O "${#licences[@]}" licences < <(grep -o '/usr/share/common-licenses/[A-Za-z0-9.+_-]*' "$copyright" |
    sed 's/[.]$//' | sort -u)
done <"$components"

# Each text once, under the first name that points at it (GPL is GPL-3).
declare -A shown=()
for licence in $(printf '%s\n' "${licences[@]}" | sort -u); do
  [ -f "$licence" ] || continue
  text=$(realpath "$licence")
  [ -z "${shown[$text]:-}" ] || continue
  shown[$text]=1
  printf '\n%s\n%s\n%s\n\n' "$rule" "$licence" "$rule"
  cat "$licence"
done
