#!/usr/bin/env bash
# Makes the README's picture, docs/station.png, from the real station: the
# program of build/ under Xvfb, on the simulated programmer's single-site
# model with a device and a data pattern chosen, as the README's "Running a
# job" walks, and a screenshot of its main window. Run it again when the
# window changes. The station runs on a registry, XDG folders and a D-Bus
# address of its own in a temporary folder, so the user's settings, jobs and
# logs are never touched.
#
# Needs a build (./run-station.sh) and the packages scripts/setup.sh
# installs (xvfb, xdotool, srecord, imagemagick).
# Usage: scripts/screenshot.sh [picture.png]   (docs/station.png by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVO_BUILD:-$root/build}"
picture="$(realpath -m "${1:-$root/docs/station.png}")"
device="AM27C512"

if [ ! -x "$build/bin/tarvo" ]; then
    echo "No station in $build/bin: build it first (./run-station.sh)." >&2
    exit 1
fi
for tool in xvfb-run xdotool import srec_cat; do
    command -v "$tool" >/dev/null || {
        echo "$tool is missing: run scripts/setup.sh as root once." >&2
        exit 1
    }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"/{registry,config,data,home,runtime}
chmod 700 "$work/runtime"
export TARVO_REGISTRY_DIR="$work/registry" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
unset TARVO_ENGINE_DB TARVO_ENGINE_FAULTS TARVO_ENGINE_MODEL TARVO_ENGINE_SOCKETS QXELOG WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
# A box the start-up might show takes its default instead of covering the
# window; each one is listed here.
: >"$work/answers"
export TARVO_UI_SCRIPT="$work/answers" TARVO_UI_LOG="$work/boxes"

# The data pattern: 64 KB of readable text in Intel HEX, the device's size.
srec_cat -generate 0 0x10000 -repeat-string "Tarvo data pattern. " -o "$work/pattern.hex" -intel

# Inside the virtual display: start the station, wait until its window shows
# the device and the pattern, take the window.
export TARVO_SHOT_BIN="$build/bin/tarvo" TARVO_SHOT_DEVICE="$device" TARVO_SHOT_WORK="$work"
export TARVO_SHOT_PICTURE="$picture"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -nolisten tcp" bash -c '
set -euo pipefail
"$TARVO_SHOT_BIN" -device "$TARVO_SHOT_DEVICE" -prog_file "$TARVO_SHOT_WORK/pattern.hex" \
    >"$TARVO_SHOT_WORK/stdout" 2>&1 &
station=$!
trap "kill $station 2>/dev/null; wait $station 2>/dev/null || true" EXIT
log="$TARVO_SHOT_WORK/data/Corvane/QXEngine/DATALOG/BlackBox.log"
for _ in $(seq 1 600); do
    kill -0 "$station" 2>/dev/null || { cat "$TARVO_SHOT_WORK/stdout" >&2; echo "The station ended early." >&2; exit 1; }
    if grep -qs "pattern.hex" "$log"; then
        break
    fi
    sleep 0.1
done
grep -qs "pattern.hex" "$log" || { echo "The station did not load the pattern in a minute." >&2; exit 1; }
window="$(xdotool search --onlyvisible --name "^Tarvo" | head -n1)"
[ -n "$window" ] || { echo "No station window." >&2; exit 1; }
sleep 1 # the last paint
import -window "$window" "$TARVO_SHOT_PICTURE"
'
if [ -s "$work/boxes" ]; then
    echo "Boxes the station showed (answered with their defaults):" >&2
    cat "$work/boxes" >&2
fi
echo "Wrote $picture"
