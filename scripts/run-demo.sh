#!/bin/sh
# Launches the wizard on the demo configuration.
set -eu
build="$1"
echo "kerv32 is built at $build/app/kerv32; the wizard has no windows yet."
