# The package tests' tally, sourced by each: fail and pass say one check's outcome, report closes
# the run with "NAME: N passed, N failed" and fails when any check did.
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=$((failed + 1))
}
passed=0
pass() {
  echo "ok: $*"
  passed=$((passed + 1))
}
report() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" = 0 ]
}
