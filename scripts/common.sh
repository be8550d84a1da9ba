# Shared by run.sh and test.sh: install what is missing, then build.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${QV_BUILD_DIR:-$ROOT/build}"

PACKAGES="cmake ninja-build g++ pkg-config qt6-base-dev libqt6opengl6-dev qt6-charts-dev
  libqt6sql6-sqlite libqt6sql6-psql libxlsxwriter-dev zlib1g-dev libsqlite3-dev libsodium-dev libpq-dev libzint-dev
  postgresql sqlite3 zbar-tools poppler-utils fonts-dejavu-core fonts-liberation2
  xvfb xauth openbox wmctrl xdotool"

qv_install() {
    local missing=""
    for p in $PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    if [ "$(id -u)" = 0 ]; then
        apt-get update
        DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
    else
        echo "These Debian packages are missing. Install them, then run this command again:"
        echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends$missing"
        exit 1
    fi
}

# qv_build [TARGET...]: the named targets (the program's own: run.sh), or
# everything, the tests included (test.sh).
qv_build() {
    # A source file added since the last build is scanned for Q_OBJECT only when
    # the autogen stamps are gone.
    rm -f "$BUILD"/src/*_autogen/timestamp "$BUILD"/tests/*_autogen/timestamp 2>/dev/null || true
    # QV_WERROR=ON (test.sh) makes a warning in src/ an error; left unset, the
    # build keeps what it was configured with.
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${QV_BUILD_TYPE:-Release}" \
        ${QV_WERROR:+-DQV_WARNINGS_AS_ERRORS="$QV_WERROR"} >/dev/null
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$BUILD" -j"${QV_JOBS:-$(nproc)}" "${targets[@]}"
}
