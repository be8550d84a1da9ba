#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test on SQLite and on a
# throwaway PostgreSQL server that this script starts and stops.
source "$(dirname "$0")/scripts/common.sh"
qv_install
# The program and its tests are held to building without a warning.
QV_WERROR="${QV_WERROR:-ON}" qv_build

PGBIN="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
PGROOT="$(mktemp -d /tmp/quorvane-pg.XXXXXX)"
RUNAS=()
if [ "$(id -u)" = 0 ]; then
    chown postgres:postgres "$PGROOT"
    RUNAS=(runuser -u postgres --)
fi
export PGHOST="$PGROOT" PGPORT=5432 PGUSER=postgres PGDATABASE=postgres

stop_pg() {
    "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGROOT/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$PGROOT"
}
trap stop_pg EXIT

"${RUNAS[@]}" "$PGBIN/initdb" -D "$PGROOT/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
# Every role but the superuser logs on with its password (SCRAM), as on a
# laboratory's server; the superuser keeps trust, over the private socket only.
printf 'local all postgres trust\nlocal all all scram-sha-256\n' | "${RUNAS[@]}" tee "$PGROOT/data/pg_hba.conf" >/dev/null
# Only a socket in our own folder: no port is opened.
"${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$PGROOT/data" -l "$PGROOT/server.log" -w -t 60 \
    -o "-c listen_addresses= -k $PGROOT -c fsync=off -c full_page_writes=off -c synchronous_commit=off -c max_connections=200" \
    start >/dev/null

# A zone other than UTC, so that time handling is tested. The server's log is
# read by the test that looks for passwords in it.
export QV_TEST_PG=1 QV_REQUIRE_PG=1 TZ="${TZ:-Europe/Dublin}" QV_TEST_PG_LOG="$PGROOT/server.log"
ctest --test-dir "$BUILD" --output-on-failure -j"${QV_JOBS:-$(nproc)}" "$@"
