#!/usr/bin/env bash
# Installs what building and running the Linux programs needs (not the tests'
# tools), builds both programs, and opens the viewer on the bundled sample.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
scripts/build.sh -DVEXELOR_TESTS=OFF -DVEXELOR_BENCH=OFF
exec build/vexelor samples/sprites.bin
