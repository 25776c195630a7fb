#!/usr/bin/env bash
# Sets up the machine, checks the sources (scripts/check-sources.sh: no build
# needed, so before the build), builds Tarvo and runs every test (headless).
# TARVO_SOURCES_CHECKED=1 leaves the source checks out (CI ran them already).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ "${TARVO_SOURCES_CHECKED:-0}" != 1 ]; then
  TARVO_PACKAGES_ONLY=1 bash "$root/scripts/setup.sh"
  bash "$root/scripts/check-sources.sh"
fi
source "$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$TARVO_BUILD"
ctest --output-on-failure --parallel "$(nproc)" "$@"
