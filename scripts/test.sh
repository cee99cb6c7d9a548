#!/usr/bin/env bash
# Builds everything and runs every test. CTest starts the loopback MariaDB server the cloud
# tests need before them and stops it after them; Firebird runs embedded in each test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUARVEL_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 600
