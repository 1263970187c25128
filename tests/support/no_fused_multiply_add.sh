#!/bin/sh
# no_fused_multiply_add.sh OBJDUMP FILE...: fails when any FILE (an object,
# an archive or a module) holds a fused multiply-add instruction, or cannot
# be disassembled.
objdump=$1
shift
for file in "$@"; do
  "$objdump" -d "$file" >/dev/null || exit 2
done
if "$objdump" -d "$@" | grep -E 'vfn?m(add|sub)'; then
  exit 1
fi
