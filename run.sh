#!/usr/bin/env bash
# Builds the program into build/ and starts it.
set -euo pipefail
cd "$(dirname "$0")"
# The program and what it loads; the tests and benchmarks are test.sh's to build.
VELLUMAR_BUILD_TARGETS=(vellumar)
source tools/setup.sh

if [ "$(id -u)" -eq 0 ]; then
    # Qt WebEngine refuses to start as root with its sandbox on.
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
exec build/bin/vellumar "$@"
