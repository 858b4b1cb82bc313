#!/usr/bin/env bash
# Builds the release configuration into build/ and starts the editor,
# with the loop file given, if any.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/ensure-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF >/dev/null
cmake --build build --target vorn vorn-cli
exec ./build/app/vorn "$@"
