#!/usr/bin/env bash
# The audio bench's peer is FFTW: libfftw3-dev, a bench-only package that the product never
# links. Installed before the bench build is configured, so it is found.
set -euo pipefail
dpkg -s libfftw3-dev >/dev/null 2>&1 && exit 0
echo "bench: installing libfftw3-dev for the FFTW peer"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends libfftw3-dev >/dev/null ||
  echo "bench: libfftw3-dev could not be installed; the audio bench runs without its peer"
