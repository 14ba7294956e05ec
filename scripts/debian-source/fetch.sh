# Sourced. Fetches Debian source packages at pinned versions through a deb-src list of our own, so
# that the machine's apt sources stay as they are.
#
#   debian_source_fetch NAME VERSION DEST   unpacks NAME=VERSION into DEST (replaced if present)
#
# PRAVIK_DEBIAN_SOURCE_DIR holds the private apt state and the downloaded files, kept across runs.

debian_source_dir=${PRAVIK_DEBIAN_SOURCE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pravik/debian-source}

# The Windows and the browser libraries may build at once: each apt call here and the first
# preparation take a lock, since apt's own locking is off for a folder of our own.
debian_source_apt() {
  mkdir -p "$debian_source_dir"
  flock "$debian_source_dir/apt.lock" apt-get -q -o Dir::Etc::SourceList="$debian_source_dir/sources.list" \
    -o Dir::Etc::SourceParts="$debian_source_dir/sources.list.d" \
    -o Dir::State::Lists="$debian_source_dir/lists" \
    -o Dir::Cache="$debian_source_dir/cache" \
    -o Debug::NoLocking=1 -o APT::Sandbox::User=root "$@"
}

# The same archives as the machine's own lists, as deb-src.
debian_source_prepare() {
  [ -f "$debian_source_dir/lists/.updated" ] && return 0
  mkdir -p "$debian_source_dir"/{sources.list.d,lists/partial,cache/archives/partial,files}
  local lock
  exec {lock}>"$debian_source_dir/prepare.lock"
  flock "$lock"
  if [ -f "$debian_source_dir/lists/.updated" ]; then
    exec {lock}>&-
    return 0
  fi
  cat >"$debian_source_dir/sources.list" <<'LIST'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST
  debian_source_apt update >&2
  touch "$debian_source_dir/lists/.updated"
  exec {lock}>&-
}

debian_source_fetch() {
  local name=$1 version=$2 dest=$3 dsc upstream
  debian_source_prepare
  upstream=${version#*:}
  dsc="$debian_source_dir/files/${name}_${upstream}.dsc"
  if [ ! -f "$dsc" ]; then
    (cd "$debian_source_dir/files" && debian_source_apt source --download-only "$name=$version" >&2)
  fi
  rm -rf "$dest"
  mkdir -p "$(dirname "$dest")"
  # apt checked every file against the signed index; the .dsc's own signature needs a keyring
  # that the machine may lack.
  dpkg-source --no-check -x "$dsc" "$dest" >&2
}
