#!/usr/bin/env bash
# scripts/hunt-slurm.sh on a real Slurm cluster of one node on this machine:
# munged, slurmctld and slurmd started by this test with a configuration it
# writes, every key, state, spool, socket and log in its own temporary folder
# (nothing under /etc or /var is touched), all stopped at the end, failed or
# not. An 8-shard hunt through the script must give the report and record
# files of the same hunt run on one machine.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/lib/cli_test_lib.sh"
SCRIPT="${VORN_SOURCE_DIR:?}/scripts/hunt-slurm.sh"
cd "$tmp" || exit 1
for tool in munged slurmctld slurmd sbatch squeue sinfo; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/debian-packages.txt)" >&2; exit 1; }
done

root="$tmp/slurm"
mkdir -p "$root/etc" "$root/state" "$root/spool" "$root/log" "$root/run" "$root/munge"
chmod 700 "$root/munge"
daemons=()
stop_daemons() {
    local pid
    for pid in "${daemons[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${daemons[@]}"; do
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    daemons=()
}
trap 'stop_daemons; rm -rf "$tmp"' EXIT

# A port that nothing listens on, from a range of its own.
free_port() {
    local port
    for port in $(shuf -i 20000-40000 -n 50); do
        if ! ss -ltnH "sport = :$port" | grep -q .; then
            echo "$port"
            return
        fi
    done
    echo 0
}

# munge: a key of our own and a socket in the test's folder.
dd if=/dev/urandom of="$root/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$root/munge/munge.key"
socket="$root/munge/munge.socket"
munged --foreground --force --key-file="$root/munge/munge.key" --socket="$socket" \
    --pid-file="$root/munge/munged.pid" --log-file="$root/munge/munged.log" \
    --seed-file="$root/munge/munged.seed" 2>>"$root/munge/munged.err" &
daemons+=($!)
for _ in $(seq 1 50); do
    [ -S "$socket" ] && break
    sleep 0.1
done
[ -S "$socket" ] || { fail "munged did not start: $(cat "$root/munge/"*.err "$root/munge/"*.log 2>/dev/null)"; exit 1; }

host=$(hostname -s)
cpus=4
cat >"$root/etc/slurm.conf" <<EOF
ClusterName=vorntest
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
AuthInfo=socket=$socket
CredType=cred/munge
StateSaveLocation=$root/state
SlurmdSpoolDir=$root/spool
SlurmctldPidFile=$root/run/slurmctld.pid
SlurmdPidFile=$root/run/slurmd.pid
SlurmctldLogFile=$root/log/slurmctld.log
SlurmdLogFile=$root/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
SlurmdTimeout=60
InactiveLimit=0
KillWait=5
NodeName=vornnode NodeAddr=127.0.0.1 NodeHostname=$host CPUs=$cpus State=UNKNOWN
PartitionName=vorn Nodes=vornnode Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF="$root/etc/slurm.conf"
slurmctld -D -i -f "$SLURM_CONF" >"$root/log/slurmctld.out" 2>&1 &
daemons+=($!)
slurmd -D -f "$SLURM_CONF" -N vornnode >"$root/log/slurmd.out" 2>&1 &
daemons+=($!)
up=0
for _ in $(seq 1 120); do
    if sinfo -h -N -o '%T' 2>/dev/null | grep -q '^idle'; then
        up=1
        break
    fi
    sleep 0.5
done
if [ "$up" -ne 1 ]; then
    fail "the cluster did not come up: $(sinfo 2>&1 | head -3) / $(tail -5 "$root/log/slurmctld.log" "$root/log/slurmd.log" 2>/dev/null)"
    exit 1
fi

# The script's own refusals, before anything is submitted.
for bad in "--shards 0 --out x" "--shards 2" "--shards 2 --out x -- --shard 1/2" \
    "--shards 2 --out x -- --segments 3 --loops 1"; do
    # shellcheck disable=SC2086
    "$SCRIPT" --vorn-cli "$CLI" $bad >"$tmp/out" 2>&1
    [ $? -eq 2 ] || fail "hunt-slurm.sh $bad was not refused: $(cat "$tmp/out")"
done
[ -z "$(squeue -h 2>/dev/null)" ] || fail "a refused hunt-slurm.sh submitted jobs"

# The hunt, through the script: 8 shards of a range of N, records kept.
hunt=(--method polyomino --segments 20:40:10 --loops 40 --seed 3 --keep-fewest 3 --keep-most 2)
"$SCRIPT" --shards 8 --cpus-per-task 1 --out "$tmp/results" --vorn-cli "$CLI" -- "${hunt[@]}" \
    >"$tmp/submitted" 2>&1 || fail "hunt-slurm.sh failed: $(cat "$tmp/submitted")"
grep -q "^array job [0-9]* (8 shards), merge job [0-9]*: " "$tmp/submitted" ||
    fail "hunt-slurm.sh said: $(cat "$tmp/submitted")"
for _ in $(seq 1 360); do
    [ -z "$(squeue -h 2>/dev/null)" ] && [ -s "$tmp/results/report.json" ] && break
    sleep 0.5
done
[ -s "$tmp/results/report.json" ] || {
    fail "no merged report: $(squeue 2>&1 | head -5) $(cat "$tmp/results/work/"*.out 2>/dev/null | head -20)"
    exit 1
}
[ -z "$(squeue -h 2>/dev/null)" ] || fail "jobs left in the queue: $(squeue)"

# The same hunt on one machine.
"$CLI" hunt "${hunt[@]}" --out "$tmp/one" --report "$tmp/one.json" >"$tmp/one.txt" ||
    fail "the hunt on one machine failed"
body() { jq -S '{hunt, complete, by_segments}' "$1"; }
cmp -s <(body "$tmp/results/report.json") <(body "$tmp/one.json") ||
    fail "the merged report differs from the one-machine report: $(diff <(body "$tmp/results/report.json") <(body "$tmp/one.json") | head -20)"
jq -e '.merged_from == 8' "$tmp/results/report.json" >/dev/null || fail "not merged from 8 shards"
cmp -s "$tmp/results/report.txt" "$tmp/one.txt" ||
    fail "the merged text differs: $(diff "$tmp/results/report.txt" "$tmp/one.txt" | head -5)"
records=$(cd "$tmp/one" && ls | sort)
[ -n "$records" ] || fail "the one-machine hunt saved no record"
for f in $records; do
    cmp -s "$tmp/one/$f" "$tmp/results/$f" || fail "results/$f differs from the one-machine record"
done
for i in $(seq 1 8); do
    [ -s "$tmp/results/work/shard-$i.json" ] || fail "shard $i wrote no report"
done

stop_daemons
for pid in $(cat "$root/run/"*.pid "$root/munge/munged.pid" 2>/dev/null); do
    kill -0 "$pid" 2>/dev/null && fail "daemon $pid still runs"
done
finish
