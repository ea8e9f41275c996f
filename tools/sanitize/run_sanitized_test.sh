#!/usr/bin/env bash
# Checks run-sanitized.sh with stand-in programs: it runs a program again only
# after LeakSanitizer's tracer crashed with nothing found, at most three runs in
# all, and passes every other outcome through after one run.
set -uo pipefail
runner="$(cd "$(dirname "$0")" && pwd)/run-sanitized.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

tracer_crash='Tracer caught signal 11: addr=0xe08 pc=0x7f6a17ee80f0 sp=0x7f6a073c8d10
==1==LeakSanitizer has encountered a fatal error.'
leak='==1==ERROR: LeakSanitizer: detected memory leaks
SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).'
ubsan='x.cpp:3:5: runtime error: signed integer overflow'
failed='[  FAILED  ] Suite.Case'

failures=0
# name | what each run prints, runs separated by '|||' (the last repeats) | exit code of each run (same form)
#      | expected exit code | expected number of runs
check() {
  local name="$1" outputs="$2" codes="$3" want_status="$4" want_runs="$5"
  local program="$work/$name"
  printf '%s' "$outputs" > "$program.out"
  printf '%s' "$codes" > "$program.codes"
  cat > "$program" <<'EOF'
#!/usr/bin/env bash
# Prints run N's text and exits with run N's code; counts its runs.
self="$0"
n=$(( $(cat "$self.runs" 2>/dev/null || echo 0) + 1 ))
echo "$n" > "$self.runs"
pick() { awk -v RS='[|][|][|]' -v n="$1" '{ last = $0 } NR == n { print; found = 1; exit } END { if (!found) print last }' "$2"; }
pick "$n" "$self.out"
exit "$(pick "$n" "$self.codes" | tr -d '\n')"
EOF
  chmod +x "$program"
  "$runner" "$program" > "$work/$name.log" 2>&1
  local status=$? runs
  runs=$(cat "$program.runs")
  if [[ "$status" != "$want_status" || "$runs" != "$want_runs" ]]; then
    echo "FAIL $name: exit $status after $runs run(s), expected exit $want_status after $want_runs"
    sed 's/^/    /' "$work/$name.log"
    failures=$((failures + 1))
  else
    echo "ok   $name: exit $status after $runs run(s)"
  fi
}

check passes                   "[  PASSED  ] 3 tests."                          "0"        0   1
check plain_failure            "$failed"                                         "1"        1   1
check tracer_crash_then_passes "[  PASSED  ] 1 test.
$tracer_crash|||[  PASSED  ] 1 test."                                            "134|||0"  0   2
check tracer_crash_every_run   "[  PASSED  ] 1 test.
$tracer_crash"                                                                   "134"      134 3
check leak_found               "[  PASSED  ] 1 test.
$leak"                                                                           "23"       23  1
check leak_then_tracer_crash   "$leak
$tracer_crash"                                                                   "134"      134 1
check ubsan_finding            "$ubsan"                                          "134"      134 1
check failed_test_and_crash    "$failed
$tracer_crash"                                                                   "134"      134 1
check output_passes_through    "line one
line two"                                                                        "0"        0   1
grep -q 'line two' "$work/output_passes_through.log" || { echo "FAIL output_passes_through: output lost"; failures=$((failures + 1)); }

exit $((failures > 0))
