#!/usr/bin/env bash
# The README's script for one's own model is examples/bp_xor.zsc (which runs as a test): the
# README's copy must not drift from it.
#
#   bash tests/check_readme_example.sh README.md examples/bp_xor.zsc
set -u
block=$(awk 'f && /^```$/ { exit } f { print } /^float lrate = 0.5;$/ && !f { f = 1; print }' "$1")
ex=$(cat "$2")
if [ -z "$block" ] || [[ "$ex" != *"$block"* ]]; then
  echo "$1: the script of \"Running your own model\" differs from $2: copy it over"
  exit 1
fi
echo "$1: the script is $2's"
