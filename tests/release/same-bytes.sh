# Sourced. same_bytes FIRST SECOND: says so when two builds' artefact is byte for byte the same, and
# otherwise fails, with diffoscope (Debian's) showing what differs.
same_bytes() {
  if cmp -s "$1" "$2"; then
    echo "same bytes: $(basename "$2") ($(sha256sum <"$2" | cut -c1-16))"
    return 0
  fi
  echo "$(basename "$2") differs between two builds of the same commit ($1, $2):" >&2
  if command -v diffoscope >/dev/null; then
    diffoscope "$1" "$2" | head -n 120 >&2 || true
  fi
  return 1
}
