#!/bin/sh
# A GlusterFS volume of one brick, mounted twice with the sysop's guide's
# settings, as two machines of a BBS mount it: <directory>/a and
# <directory>/b. Run as root, as the first process of network, PID and
# mount namespaces of its own (unshare --net --pid --fork --kill-child
# --mount-proc --propagation unchanged), by a caller whose own mounts are
# private and whose <directory> is a shared mount point: glusterd, the
# brick and both clients live and die with this script, its mounts of the
# volume reach the caller through <directory>, and everything else it
# mounts stays its own.
#   gluster_volume.sh <directory>
# Prints "ready" once both mounts answer, then holds them until its
# standard input ends; then unmounts them and stops. No step of the set-up
# waits longer than a minute.
set -eu

dir=$1
# glusterd refuses a brick on a loopback address; this one is the
# namespace's own and leads nowhere else.
server=10.251.0.1
volume=skyhol

fail() {
    echo "gluster_volume.sh: $*"
    for log in /var/log/glusterfs/glusterd.log /var/log/glusterfs/bricks/*.log; do
        [ -f "$log" ] && tail -n 5 "$log"
    done
    exit 1
}

ip link set lo up
ip addr add "$server/32" dev lo

# glusterd's state, sockets and logs, and the brick, in memory: nothing of
# the machine's own is touched, nothing outlives the run, and a second run
# beside this one meets none of its sockets or pid files in /run.
for state in /var/lib/glusterd /run /var/log/glusterfs; do
    mkdir -p "$state"
    mount -t tmpfs skyhol-gluster "$state" || fail "cannot mount a tmpfs on $state"
done
mkdir "$dir/brick" "$dir/a" "$dir/b"

glusterd || fail "glusterd did not start"
tries=0
until gluster --mode=script peer status >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -le 150 ] || fail "glusterd did not answer within 30 seconds"
    sleep 0.2
done

timeout 60 gluster --mode=script volume create "$volume" "$server:$dir/brick" force >/dev/null ||
    fail "cannot create the volume"
# What the guide asks of a volume the door shares between machines.
gluster --mode=script volume set "$volume" performance.stat-prefetch off >/dev/null
gluster --mode=script volume set "$volume" performance.quick-read off >/dev/null
timeout 60 gluster --mode=script volume start "$volume" >/dev/null || fail "cannot start the volume"

# The mount options the guide gives, one client a machine.
for machine in a b; do
    timeout 60 mount -t glusterfs -o attribute-timeout=0,entry-timeout=0,direct-io-mode=enable \
        "$server:/$volume" "$dir/$machine" || fail "cannot mount the volume as machine $machine"
done
echo ready

cat >/dev/null || true

for machine in a b; do
    umount "$dir/$machine" || umount -l "$dir/$machine"
done
gluster --mode=script volume stop "$volume" >/dev/null 2>&1 || true
# Leaving, the first process of the namespace takes every other one along.
