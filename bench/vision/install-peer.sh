#!/usr/bin/env bash
# The vision bench's peer is OpenCV's filter2D: libopencv-dev, a bench-only package that the
# product never links. Installed before the bench build is configured, so it is found.
set -euo pipefail
dpkg -s libopencv-dev >/dev/null 2>&1 && exit 0
echo "bench: installing libopencv-dev for the filter2D peer"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends libopencv-dev >/dev/null ||
  echo "bench: libopencv-dev could not be installed; the vision bench runs without its peer"
