#!/usr/bin/env bash
# Compiler launcher for build-cost.sh: runs the compiler and appends its CPU
# seconds (user, system) and the object file to $KX_TU_LOG.
out=""
prev=""
for a in "$@"; do
  if [ "$prev" = "-o" ]; then out=$a; fi
  prev=$a
done
exec /usr/bin/time -a -o "${KX_TU_LOG:-/dev/null}" -f "%U %S $out" "$@"
