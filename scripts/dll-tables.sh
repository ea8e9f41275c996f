#!/usr/bin/env bash
# Prints a Windows DLL's export or import table, one sorted, space-separated
# line, read with MinGW's objdump:
#
#   scripts/dll-tables.sh exports Nacrel.dll   ->  "SetLogCallback plugMain"
#   scripts/dll-tables.sh imports Nacrel.dll   ->  "kernel32.dll msvcrt.dll opengl32.dll"
#
# Import names are lower-cased (Windows compares them without case).
set -euo pipefail
objdump=x86_64-w64-mingw32-objdump
table=${1:?exports or imports}
dll=${2:?the DLL}
case "$table" in
  exports)
    "$objdump" -p "$dll" | awk '
      /^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
      on && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next }
      on { on = 0 }' ;;
  imports) "$objdump" -p "$dll" | awk '/^[ \t]*DLL Name:/ { print tolower($3) }' ;;
  *) echo "dll-tables: exports or imports, not '$table'" >&2; exit 2 ;;
esac | LC_ALL=C sort -u | tr '\n' ' ' | sed 's/ $//'
echo
