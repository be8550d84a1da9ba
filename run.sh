#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvane. The first run sets the
# program up on an embedded example database (with the example data set).
source "$(dirname "$0")/scripts/common.sh"
qv_install
qv_build
if [ ! -e "$BUILD/src/Quorvane.INI" ]; then
    DATA="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvane/Quorvane"
    "$BUILD/src/quorvane-setup" --site "Example General Hospital" --sqlite "$DATA/example.db" --example
fi
exec "$BUILD/src/quorvane"
