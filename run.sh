#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvane. The first run sets the
# program up on an embedded example database (with the example data set).
source "$(dirname "$0")/scripts/common.sh"
qv_install
# Only the program: the set-up tool, the main window and the text collation
# that SQLite's own tools load; ./test.sh builds the tests.
qv_build quorvane quorvane-setup quorvane_sqlite
if [ ! -e "$BUILD/src/Quorvane.INI" ]; then
    DATA="${XDG_DATA_HOME:-$HOME/.local/share}/Quorvane/Quorvane"
    "$BUILD/src/quorvane-setup" --site "Example General Hospital" --sqlite "$DATA/example.db" --example
fi
exec "$BUILD/src/quorvane"
