#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quorvane on its embedded database.
source "$(dirname "$0")/scripts/common.sh"
qv_install
qv_build
exec "$BUILD/src/quorvane" "$@"
