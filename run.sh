#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvane on an example database
# (created with the example data set on the first run).
source "$(dirname "$0")/scripts/common.sh"
qv_install
qv_build
EXAMPLE_DB="${QV_EXAMPLE_DB:-${XDG_DATA_HOME:-$HOME/.local/share}/Quorvane/Quorvane/example.db}"
if [ ! -e "$EXAMPLE_DB" ]; then
    "$BUILD/src/quorvane-setup" --example "$EXAMPLE_DB"
fi
exec "$BUILD/src/quorvane" --database "$EXAMPLE_DB" "$@"
