# What the snapshot scripts share (scene-, hud-, soundboard-, info- and whack-snapshots, snapshot-sessions):
# sourced, not run.
#
#   snapshot_setup NAME "$@"    checks for BUILD_DIR OUT_DIR and the gadgel binary in BUILD_DIR; sets root (the
#                               checkout), build, out and gadgel. NAME is the calling script's, for messages.
#   play_on_shape SIZE SESSION [SED-ARGS...]
#                               plays SESSION headless with its screen line set to SIZE (W x H) and the other
#                               rewrites SED-ARGS give (-e EXPR ...), into out/SIZE/ (the rewritten session, the
#                               snapshots and dumps, stdout.txt); prints how many snapshots it took, or where to
#                               look when it failed, and returns non-zero then.

# shellcheck disable=SC2034   # root, build and out are for the calling script
snapshot_setup() {
  snapshot_name=$1
  shift
  if [ $# -ne 2 ]; then
    echo "usage: scripts/$snapshot_name BUILD_DIR OUT_DIR" >&2
    exit 2
  fi
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=$1
  out=$2
  gadgel="$build/gadgel"
  if [ ! -x "$gadgel" ]; then
    echo "$snapshot_name: no $gadgel (build the gadgel target first)" >&2
    exit 2
  fi
  mkdir -p "$out"
}

play_on_shape() {
  local size=$1 session=$2
  shift 2
  local dir="$out/$size"
  local script
  script="$dir/$(basename "$session")"
  # Called as `play_on_shape ... || status=1`, where set -e does not hold: each step checks for itself.
  mkdir -p "$dir" || return 1
  sed -e "s/^screen .*/screen ${size%x*} ${size#*x}/" "$@" "$session" > "$script" || return 1
  if "$gadgel" --headless --script "$script" --out "$dir" > "$dir/stdout.txt" 2>&1; then
    echo "$size: $(find "$dir" -maxdepth 1 -name '*.png' | wc -l) snapshots in $dir"
  else
    echo "$snapshot_name: $size failed (see $dir/stdout.txt and $dir/log.txt)" >&2
    return 1
  fi
}
