#!/bin/sh
# Runs a test on a small file system of its own: a 1 MiB tmpfs mounted in a
# mount namespace of the test's own, inside a user namespace, which an
# ordinary user may make on Debian 12 without root. The test finds it in
# ZOZODADI_SMALL_DISK; where it could not be made, ZOZODADI_SMALL_DISK_FAILURE
# says why, and the test fails with that reason.
set -u
folder=$(mktemp -d "${TMPDIR:-/tmp}/zozodadi-disco.XXXXXX") || exit 1
if why=$(unshare --user --map-root-user --mount true 2>&1); then
  unshare --user --map-root-user --mount sh -c '
    folder=$1; shift
    if why=$(mount -t tmpfs -o size=1m,mode=0700 zozodadi-disco "$folder" 2>&1); then
      ZOZODADI_SMALL_DISK=$folder exec "$@"
    fi
    ZOZODADI_SMALL_DISK_FAILURE="mount -t tmpfs: $why" exec "$@"' sh "$folder" "$@"
  status=$?
else
  ZOZODADI_SMALL_DISK_FAILURE="unshare --user --mount: $why" "$@"
  status=$?
fi
rmdir "$folder"
exit $status
