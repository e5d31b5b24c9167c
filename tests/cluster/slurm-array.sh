#!/usr/bin/env bash
# The Slurm job array of docs/scale-out.md, run on a real one-node Slurm cluster on this
# machine: munged, slurmctld and slurmd from Debian's packages, all on localhost, with their
# state in a scratch folder. The job script is taken from the documentation as written, so the
# documentation cannot drift from what works. Its files are compared byte for byte with one whole
# run, and the slices' merged reports with the whole run's plan.
#
#   tests/cluster/slurm-array.sh [BUILD_DIR]     (default: build/release; needs root)
#
# Exit 0 passed, 1 failed, 77 skipped (the reason is printed).
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
build="$(realpath "${1:-build/release}")"
doc="$repo/docs/scale-out.md"
# The paths the documented job script names.
job=/shared/job

skip() {
  echo "SKIP: $*"
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "needs root: it installs Slurm and starts its daemons"
batch="$build/src/cli/vellumix-batch"
[ -x "$batch" ] || fail "$batch is not built"
[ -e "$job" ] && skip "$job exists already; it is the documented job folder and is not ours"

missing=()
for p in slurm-wlm munge jq imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

work="$(mktemp -d /tmp/vellumix-slurm.XXXXXX)"
# munged wants every folder up to its socket searchable by all.
chmod 755 "$work"
made_shared=0
[ -e /shared ] || made_shared=1
pids=()

stop_cluster() {
  local pidfile pid
  for pidfile in "$work"/run/slurmd.pid "$work"/run/slurmctld.pid "$work"/run/munged.pid; do
    [ -f "$pidfile" ] || continue
    pid="$(cat "$pidfile")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
  done
}
cleanup() {
  local status=$?
  stop_cluster
  if [ $status -ne 0 ] && [ $status -ne 77 ]; then
    for log in "$work"/slurmctld.log "$work"/slurmd.log; do
      [ -f "$log" ] && { echo "--- last lines of $log"; tail -n 20 "$log"; }
    done
  fi
  rm -rf "$job" "$work"
  [ $made_shared -eq 1 ] && rmdir /shared 2>/dev/null
  exit $status
}
trap cleanup EXIT

started=$SECONDS

# ---- the job: photos of several sizes and a three-page TIFF, named with a counter, so that
# every slice must name its outputs from their places in the whole list.
mkdir -p "$job/photos"
photos=()
for i in 1 2 3 4 5 6 7 8 9 10 11; do
  f="$job/photos/p$(printf %02d "$i").jpg"
  convert -size "$((40 + 7 * i))x$((30 + 5 * i))" "gradient:red-blue" -rotate "$((i * 30))" "$f"
  photos+=("$f")
done
convert -size 48x36 xc:red xc:green xc:blue "$job/photos/pages.tif"
photos=("${photos[@]:0:5}" "$job/photos/pages.tif" "${photos[@]:5}")
tests/cluster/write-project.sh "$job/out" "[Counter]-[OriginalName]" "${photos[@]}" >"$job/job.vlmx"

# ---- the whole run on this machine, and its plan
"$batch" --plan "$job/job.vlmx" >"$work/plan.txt" ||
  fail "the project does not load, or its plan marks outputs: $(cat "$work/plan.txt")"
"$batch" --quiet --on-exists=replace "$job/job.vlmx" >/dev/null || fail "the whole run failed"
mv "$job/out" "$work/whole"

# ---- a one-node cluster: this machine's cores and memory, as slurmd itself reads them
mkdir -p "$work/munge" "$work/run" "$work/state" "$work/spool"
chmod 700 "$work/munge"
chmod 755 "$work/run"
head -c 1024 /dev/urandom >"$work/munge/munge.key"
chmod 400 "$work/munge/munge.key"
munged --key-file="$work/munge/munge.key" --socket="$work/run/munge.socket" \
  --pid-file="$work/run/munged.pid" --log-file="$work/munge/munged.log" \
  --seed-file="$work/munge/munged.seed" || fail "munged did not start: $(tail -n 1 "$work/munge/munged.log")"

host="$(hostname -s)"
node="$(slurmd -C | head -n 1 | sed 's/ UpTime=[^ ]*//')"
cpus="$(sed -n 's/.* CPUs=\([0-9]*\).*/\1/p' <<<"$node")"
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=vellumix-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=16817
SlurmdPort=16818
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/run/munge.socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/run/slurmctld.pid
SlurmdPidFile=$work/run/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
# No cgroups: processes are tracked by their parent chain, tasks are not confined.
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
MpiDefault=none
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=local Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
slurmctld || fail "slurmctld did not start"
slurmd || fail "slurmd did not start"
state=""
for _ in $(seq 1 60); do
  state="$(sinfo -h -n "$host" -o %T 2>/dev/null || true)"
  [ "$state" = idle ] && break
  sleep 1
done
[ "$state" = idle ] || fail "the node did not become idle (state: ${state:-none})"
echo "cluster up: $node"

# ---- the documented job script, exactly as written
awk '/^```bash vellumix.sbatch$/ {inside = 1; next} inside && /^```$/ {exit} inside' "$doc" \
  >"$work/vellumix.sbatch"
[ -s "$work/vellumix.sbatch" ] || fail "no \`\`\`bash vellumix.sbatch block in $doc"
slices="$(sed -n 's/.*--shard=\/\([0-9]*\).*/\1/p' "$work/vellumix.sbatch" | head -n 1)"
[ -n "$slices" ] || fail "the job script names no --shard=/N"

# As the documentation says: the logs folder first, and sbatch's own option for nodes with
# fewer cores than the script asks per task: half the node's cores, so two slices run at once.
per_task=$((cpus >= 8 ? 4 : cpus > 1 ? cpus / 2 : 1))
mkdir -p "$job/logs"
submitted=$SECONDS
cd "$work"
# The programs are taken from the build; sbatch passes PATH on to the tasks.
if ! PATH="$(dirname "$batch"):$PATH" timeout 900 \
  sbatch --wait --cpus-per-task="$per_task" vellumix.sbatch; then
  squeue -a 2>/dev/null || true
  for log in "$job"/logs/*; do
    [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
  done
  fail "the job array failed"
fi
echo "job array of $slices slices: $((SECONDS - submitted)) s"

# ---- the same files as the whole run, byte for byte
(cd "$work/whole" && find . -type f | sort) >"$work/whole.list"
(cd "$job/out" && find . -type f | sort) >"$work/array.list"
diff -u "$work/whole.list" "$work/array.list" || fail "the slices wrote other files than the whole run"
while read -r f; do
  cmp "$work/whole/$f" "$job/out/$f" || fail "$f differs from the whole run's"
done <"$work/whole.list"
echo "outputs: $(wc -l <"$work/whole.list") files, identical to one whole run"

# ---- the slices' reports, merged as documented, against the plan
reports=("$job"/reports/shard-*.jsonl)
[ ${#reports[@]} -eq "$slices" ] || fail "${#reports[@]} reports for $slices slices"
cat "$job"/reports/shard-*.jsonl >"$work/report.jsonl"
jq -r .output "$work/report.jsonl" | sort >"$work/report.outputs"
cut -s -f 3 "$work/plan.txt" | sort >"$work/plan.outputs"
diff -u "$work/plan.outputs" "$work/report.outputs" || fail "the merged reports differ from the plan"
outcomes="$(jq -r .outcome "$work/report.jsonl" | sort | uniq -c | xargs)"
[ "$outcomes" = "$(wc -l <"$work/plan.outputs") written" ] || fail "outcomes: $outcomes"
echo "merged reports: $outcomes, the plan's $(wc -l <"$work/plan.outputs") outputs"
echo "PASS ($((SECONDS - started)) s)"
