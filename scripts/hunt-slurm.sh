#!/usr/bin/env bash
# Runs a vorn-cli hunt on a Slurm cluster: a job array of one shard a task,
# then a merge job that waits for all of them and writes into one folder the
# merged report (report.json), its text (report.txt), the record holders
# (drawn again from their seeds) and the square-free loops of every shard.
#
#   scripts/hunt-slurm.sh --shards M --out DIR [--cpus-per-task C]
#       [--vorn-cli PATH] [--sbatch "OPTIONS"] -- HUNT-OPTIONS...
#
# HUNT-OPTIONS are those of `vorn-cli hunt` (--segments, --loops, --method,
# --keep-fewest, ...); --seed is chosen from the clock when they give none, so
# that every shard hunts the same loops. DIR must be on a file system that the
# cluster's nodes share. Prints the ids of the array job and of the merge job.
set -euo pipefail

usage() {
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

shards=""
out=""
cpus=1
cli=""
extra=""
while [ $# -gt 0 ]; do
    case "$1" in
    --shards) shards=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --cpus-per-task) cpus=${2:?}; shift 2 ;;
    --vorn-cli) cli=${2:?}; shift 2 ;;
    --sbatch) extra=${2:?}; shift 2 ;;
    --) shift; break ;;
    -h | --help) usage ;;
    *) echo "hunt-slurm.sh: unknown option $1" >&2; usage ;;
    esac
done
[[ $shards =~ ^[1-9][0-9]*$ ]] || { echo "hunt-slurm.sh: --shards wants a whole number of at least 1" >&2; exit 2; }
[[ $cpus =~ ^[1-9][0-9]*$ ]] || { echo "hunt-slurm.sh: --cpus-per-task wants a whole number of at least 1" >&2; exit 2; }
[ -n "$out" ] || { echo "hunt-slurm.sh: --out DIR is required" >&2; exit 2; }
[ $# -gt 0 ] || { echo "hunt-slurm.sh: the hunt's options come after --" >&2; exit 2; }
if [ -z "$cli" ]; then
    cli=$(command -v vorn-cli || true)
fi
[ -n "$cli" ] && [ -x "$cli" ] || { echo "hunt-slurm.sh: no vorn-cli (give --vorn-cli PATH)" >&2; exit 2; }
cli=$(cd "$(dirname "$cli")" && pwd)/$(basename "$cli")
command -v sbatch >/dev/null || { echo "hunt-slurm.sh: sbatch is not on the PATH" >&2; exit 2; }

hunt=("$@")
for arg in "${hunt[@]}"; do
    case "$arg" in
    --shard | --shard=* | --report | --report=* | --out | --out=* | --jobs | --jobs=* | --json)
        echo "hunt-slurm.sh: $arg is the script's to set" >&2
        exit 2
        ;;
    esac
done
has_seed=0
for arg in "${hunt[@]}"; do
    [[ $arg == --seed || $arg == --seed=* ]] && has_seed=1
done
[ "$has_seed" -eq 1 ] || hunt+=(--seed "$(date +%s)")
# The options are checked once here, on one loop, rather than by every task.
check=$(mktemp)
"$cli" hunt "${hunt[@]}" --shard "$shards/$shards" --jobs 1 --timeout 0.001 >/dev/null 2>"$check" ||
    { rc=$?; if [ "$rc" -ne 3 ]; then cat "$check" >&2; rm -f "$check"; exit 2; fi; }
rm -f "$check"

mkdir -p "$out/work"
out=$(cd "$out" && pwd)
work="$out/work"
# The hunt's words, quoted once for the job scripts.
quoted=$(printf '%q ' "${hunt[@]}")

cat >"$work/shard.sh" <<EOF
#!/usr/bin/env bash
set -euo pipefail
i=\$SLURM_ARRAY_TASK_ID
mkdir -p "$work/shard-\$i"
exec "$cli" hunt $quoted --shard "\$i/$shards" --jobs "\${SLURM_CPUS_PER_TASK:-$cpus}" \\
    --out "$work/shard-\$i" --report "$work/shard-\$i.json" >"$work/shard-\$i.txt"
EOF
cat >"$work/merge.sh" <<EOF
#!/usr/bin/env bash
set -euo pipefail
reports=()
for i in \$(seq 1 $shards); do reports+=("$work/shard-\$i.json"); done
"$cli" hunt-merge "\${reports[@]}" -o "$out/report.json" --out "$out" >"$out/report.txt"
# The square-free loops are named after their index: no two shards share one.
for d in "$work"/shard-*/; do
    find "\$d" -maxdepth 1 -regextype posix-extended -regex '.*/[0-9]+(-[0-9]+)?\\.qv' \\
        -exec cp -p {} "$out/" \\;
done
EOF
chmod +x "$work/shard.sh" "$work/merge.sh"

# shellcheck disable=SC2086
array=$(sbatch --parsable $extra --job-name=vorn-hunt --array="1-$shards" --cpus-per-task="$cpus" \
    --output="$work/slurm-%A_%a.out" "$work/shard.sh")
array=${array%%;*}
# shellcheck disable=SC2086
merge=$(sbatch --parsable $extra --job-name=vorn-hunt-merge --dependency="afterok:$array" \
    --output="$work/slurm-merge-%j.out" "$work/merge.sh")
merge=${merge%%;*}
echo "array job $array ($shards shards), merge job $merge: $out/report.json"
