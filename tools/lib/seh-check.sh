# Runs a command under Wine with its exception trace on, passes its output on without
# the trace, and fails when an access violation was raised at an address of our own
# programs (linked at 0x140000000), handled or not.
run_checking_exceptions() {
  local log rc faults
  log=$(mktemp)
  # Callers may run under set -e: nothing here may end them early.
  WINEDEBUG="${WINEDEBUG:--all},+seh" "$@" 2>"$log" && rc=0 || rc=$?
  grep -v ':seh:' "$log" >&2 || true
  faults=$(grep -oE 'dispatch_exception code=c0000005 flags=[0-9a-f]+ addr=0{7}14[0-9A-Fa-f]{7}( |$)' "$log" |
    sed -E 's/.*addr=0*//' | sort -u || true)
  rm -f "$log"
  if [ -n "$faults" ]; then
    local a
    for a in $faults; do
      echo "access violation in our code at 0x$a" >&2
    done
    ((rc != 0)) || rc=1
  fi
  return "$rc"
}
