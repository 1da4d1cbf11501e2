#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the demo need.
# Quiet and quick when everything is already present.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config bison
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev
  qtbase5-dev libqt5svg5-dev qtmultimedia5-dev
  libcoin-dev libsoqt520-dev
  libode-dev
  libnifti-dev python3-nibabel
  libopenblas-dev
  libsndfile1-dev sox
  # the CMU pronouncing dictionary (converted into the synthesizer's dictionary at build time),
  # and espeak-ng, whose vowels check the formant measurer in the tests
  festlex-cmu espeak-ng
  # libfftw3-dev (the audio bench's FFT peer, never linked into the product) is installed by
  # `make bench` itself
  # libopencv-dev (the vision bench's filter2D peer, never linked into the product) and
  # python3-torch (a bench table peer) are installed by `make bench` itself
  libxcb1-dev
  xvfb xauth
  # /usr/bin/time, which measures the peak memory of the hostile-input runs and the soak benches;
  # everything else the test, demo and bench scripts run comes with every Debian system
  time
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
