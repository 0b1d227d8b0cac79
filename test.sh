#!/usr/bin/env bash
# Builds everything into build/ and runs every test on a private X server.
set -euo pipefail
cd "$(dirname "$0")"
source tools/setup.sh

if [ "$(id -u)" -eq 0 ]; then
    # Qt WebEngine refuses to start as root with its sandbox on.
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
export QT_QPA_PLATFORM=xcb
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

# Every test that sets no limit of its own fails after five minutes instead of holding the
# run: far above the slowest (about ten seconds), so only a hang reaches it.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
