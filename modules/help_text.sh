#!/bin/sh
# help_text.sh FILE.m HEADER SYMBOL
# Writes HEADER, a C++ header defining the char array SYMBOL that holds the
# help block of FILE.m (its leading lines that start with %), each line
# without the % and the one blank after it: the usage text a gateway prints
# is then the very text that `help` shows.
set -e
{
  echo "// Generated from $(basename "$1") by modules/help_text.sh."
  echo "#pragma once"
  echo "static const char $3[] ="
  sed -n -e '/^%/!q' -e 's/^%//' -e 's/^ //' -e 's/\\/\\\\/g' -e 's/"/\\"/g' \
         -e 's/.*/    "&\\n"/p' "$1"
  echo "    \"\";"
} >"$2.tmp"
mv "$2.tmp" "$2"
