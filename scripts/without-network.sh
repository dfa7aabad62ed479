#!/usr/bin/env bash
# Runs a command in a network namespace of its own whose only interface is loopback, so that
# nothing it starts can reach another machine. Where namespaces are not allowed, runs it as it
# is and says so.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: without-network.sh COMMAND [ARGUMENT...]" >&2; exit 2; }

# Root enters a network namespace alone; anyone else first needs a user namespace, in which the
# command then runs as its own user again, without the namespace's root rights.
if [ "$(id -u)" -eq 0 ]; then
  enter=(unshare --net)
  as_user=()
else
  enter=(unshare --user --map-root-user --net)
  as_user=(unshare --user "--map-user=$(id -u)" "--map-group=$(id -g)")
fi

if command -v ip >/dev/null && "${enter[@]}" ip link set lo up 2>/dev/null; then
  echo "without-network: running in a network namespace with only loopback." >&2
  exec "${enter[@]}" sh -c 'ip link set lo up && exec "$@"' sh "${as_user[@]}" "$@"
fi
echo "without-network: network namespaces are not allowed here; running with the network." >&2
exec "$@"
