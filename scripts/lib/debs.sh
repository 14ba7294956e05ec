# Sourced. make_debs BUILD: CPack makes the Debian packages from BUILD's install rules, into BUILD,
# in place of older ones. Every file is dated SOURCE_DATE_EPOCH (the commit's), and the umask is
# fixed, since CPack gives the folders it makes and the members of each .deb the builder's.
make_debs() {
  rm -f "$1"/pravik_*.deb "$1"/pravik-tools_*.deb
  (source "$(dirname "${BASH_SOURCE[0]}")/source-date.sh" && cd "$1" && umask 022 && cpack -G DEB)
}
