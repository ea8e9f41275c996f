#!/usr/bin/env bash
# Checks that every include between the plug-in's top-level folders runs down the
# layer order (docs/architecture.md, section 1):
#
#   effect -> framework -> {fields, debris} -> gpu -> host -> {diagnostics, shaders} -> platform
#
# A folder may include any folder of a lower layer, never one of its own layer or
# above. tools/ and tests/ stand above everything and may include anything; nothing
# of the plug-in includes them. A top-level folder with code that is not in the
# order fails too, so a new folder is placed before it is used.
#
# Lists every include arrow from one top-level folder to another (with -v, every
# file behind it) and names the file of each wrong one. Reads the tracked files of
# the source tree; builds nothing.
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

# The layer of each folder, top (0) to bottom; tools and tests above everything.
layers="tools:-1 tests:-1 effect:0 framework:1 fields:2 debris:2 gpu:3 host:4 diagnostics:5 shaders:5 platform:6"
order="effect -> framework -> {fields, debris} -> gpu -> host -> {diagnostics, shaders} -> platform"

wrong=$(printf '%s\n' "$arrows" | awk -v layers="$layers" '
  BEGIN { n = split(layers, pairs, " "); for (i = 1; i <= n; i++) { split(pairs[i], kv, ":"); rank[kv[1]] = kv[2] } }
  NF {
    if (!($1 in rank)) { print "  " $3 ": " $1 "/ is not in the layer order"; next }
    if (!($2 in rank)) { print "  " $3 " includes " $2 "/, which is not in the layer order"; next }
    if (rank[$1] < 0) next
    if (rank[$2] < 0) { print "  " $3 " includes " $2 "/: plug-in code never includes the tools or the tests"; next }
    if (rank[$2] == rank[$1]) { print "  " $3 " includes " $2 "/, a folder of its own layer"; next }
    if (rank[$2] < rank[$1]) print "  " $3 " includes " $2 "/, a layer above " $1 "/"
  }')
if [ -n "$wrong" ]; then
  status=1
  echo "error: includes that do not run down the order $order:"
  printf '%s\n' "$wrong"
fi

if [ "$status" -eq 0 ]; then echo "layers: every arrow runs down the order $order"; fi
exit "$status"
