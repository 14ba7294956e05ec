#!/bin/sh
# Runs a command in a network namespace of its own, whose loopback also carries addresses of two
# IPv6 /64s, so that a test can connect from several addresses of one network and from another.
# Exits 77 (skipped) where no unprivileged namespace can be made.
set -eu
if [ "${1:-}" != --inside ]; then
  if ! command -v ip >/dev/null || ! unshare -rn true 2>/dev/null; then
    echo "no network namespace can be made here"
    exit 77
  fi
  exec unshare -rn "$0" --inside "$@"
fi
shift
ip link set lo up
for address in 2001:db8:1:2::1 2001:db8:1:2::2 2001:db8:1:2::3 2001:db8:1:3::1; do
  ip -6 address add "$address/64" dev lo nodad
done
PRAVIK_TEST_IPV6_NETWORK=1 exec "$@"
