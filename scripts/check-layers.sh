#!/usr/bin/env bash
# Checks that the plug-in's top-level folders include each other one way only.
#
# Lists every include arrow from one top-level folder to another (with -v, every
# file behind it), and fails when two folders include each other (naming the files
# on both sides) or when a plug-in folder includes tools/ or tests/, which stand
# above everything. Reads the tracked files of the source tree; builds nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

verbose=0
[ "${1:-}" = "-v" ] && verbose=1

# "FROM TO FILE" for every quoted include whose first path element is another
# top-level folder of the repository.
arrows=$(git ls-files -- '*.h' '*.cpp' '*.c' '*.inl' | while read -r file; do
  from=${file%%/*}
  if [ "$from" = "$file" ]; then continue; fi
  { grep -hoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[^"/]+/[^"]+"' "$file" || true; } |
    sed -E 's/.*"([^"/]+)\/.*/\1/' | while read -r to; do
      if [ "$to" != "$from" ] && [ "$to" != ".." ] && [ "$to" != "." ] && [ -d "$to" ]; then printf '%s %s %s\n' "$from" "$to" "$file"; fi
    done
done | sort -u)

status=0
echo "Include arrows between top-level folders (files):"
printf '%s\n' "$arrows" | awk 'NF { n[$1" -> "$2]++ } END { for (k in n) printf "  %-28s %d\n", k, n[k] }' | sort
if [ "$verbose" -eq 1 ]; then printf '%s\n' "$arrows" | awk 'NF { print "    " $3 " -> " $2 "/" }'; fi

# Folders that include each other.
loops=$(printf '%s\n' "$arrows" | awk 'NF { e[$1" "$2] = 1 }
  END { for (k in e) { split(k, a, " "); if ((a[2]" "a[1]) in e && a[1] < a[2]) print a[1], a[2] } }' | sort)
if [ -n "$loops" ]; then
  status=1
  while read -r a b; do
    echo "error: $a/ and $b/ include each other:"
    printf '%s\n' "$arrows" | awk -v a="$a" -v b="$b" '($1 == a && $2 == b) || ($1 == b && $2 == a) { print "  " $3 " includes " $2 "/" }'
  done <<< "$loops"
fi

# Tools and tests sit above the plug-in: nothing of the plug-in may include them.
upward=$(printf '%s\n' "$arrows" | awk 'NF && $1 != "tools" && $1 != "tests" && ($2 == "tools" || $2 == "tests") { print "  " $3 " includes " $2 "/" }')
if [ -n "$upward" ]; then
  status=1
  echo "error: plug-in code includes the tools or the tests:"
  printf '%s\n' "$upward"
fi

if [ "$status" -eq 0 ]; then echo "layers: every arrow runs one way"; fi
exit "$status"
