#!/usr/bin/env bash
# Runs one sanitized test program (ctest puts this in front of every test
# command of the sanitized build) and passes its output and exit code through.
#
# LeakSanitizer scans for leaks at exit from a tracer thread that stops the
# process; on rare runs that tracer itself crashes ("Tracer caught signal 11",
# then "LeakSanitizer has encountered a fatal error") after every test of the
# program has passed. Such a run says nothing about leaks either way, so the
# program is run again, at most twice more. A run that reports anything found,
# or a failed test, ends at once with its own exit code: no finding is retried.
set -uo pipefail

max_runs=3
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

for ((run = 1; ; run++)); do
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if ((status == 0)); then
    exit 0
  fi
  tracer_crash=0
  if grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
     ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:|SUMMARY: |\[  FAILED  \]' "$log"; then
    tracer_crash=1
  fi
  if ((tracer_crash == 0 || run >= max_runs)); then
    exit "$status"
  fi
  echo "run-sanitized: LeakSanitizer's tracer crashed after the program had finished (exit ${status});" \
       "running it again (run $((run + 1)) of ${max_runs})" >&2
done
