#!/usr/bin/env bash
# Builds the release configuration into build-release/ and makes the Debian
# packages there: build-release/vorn_<version>_<arch>.deb (the editor and
# vorn-cli) and build-release/python3-vorn_<version>_<arch>.deb (the Python
# module). Install them with
#   sudo apt install ./build-release/vorn_*.deb ./build-release/python3-vorn_*.deb
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
./scripts/ensure-packages.sh
# The release package carries neither the tests nor the sanitizers, whatever
# an earlier configuration of the folder asked for.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF -DVORN_BENCH=OFF \
    -DVORN_SANITIZE=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
# One package of each name in the folder, so that the install line above
# names one file each.
rm -f build-release/vorn_*.deb build-release/python3-vorn_*.deb
(cd build-release && cpack -G DEB)
ls build-release/vorn_*.deb build-release/python3-vorn_*.deb
