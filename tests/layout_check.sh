#!/bin/sh
# Checks the include rules of the rooms (see docs/architecture.md):
# - src/frame/core includes nothing of the toolkit, the shell or an area;
# - src/frame/widgets includes nothing of the shell or an area;
# - an area's widget-free code includes no screens, nor the toolkit;
# - an area's screens include no other area's screens, nor the shell;
# - only the database layer (src/db) asks which engine it runs on: elsewhere an
#   engine difference is a db::Dialect member.
# Prints each breach and fails when there is one.
SRC="${1:?source folder}"
SRC="${SRC%/}"
AREAS="definitions|results|orders|micro|histology|history|microreports|review|microbatch|statistics"
INC='^[[:space:]]*#[[:space:]]*include[[:space:]]*"'
SHELL_HDR='shell/|app/|setup/|bench/'
OUT="$(mktemp)"
trap 'rm -f "$OUT"' EXIT

grep -HnE "$INC($SHELL_HDR|frame/widgets/|($AREAS)/)" "$SRC"/frame/core/* | sed 's/^/core includes more than core: /' >> "$OUT"
grep -HnE "$INC($SHELL_HDR|($AREAS)/)" "$SRC"/frame/widgets/* | sed 's/^/the toolkit includes the shell or an area: /' >> "$OUT"
for a in $(echo "$AREAS" | tr '|' ' '); do
    [ -d "$SRC/$a" ] || continue
    find "$SRC/$a" -maxdepth 1 -type f -name '*.[ch]*' -exec grep -HnE "$INC([a-z]+/screens/|frame/widgets/|$SHELL_HDR)" {} + \
        | sed 's/^/widget-free code includes screens: /' >> "$OUT"
    if [ -d "$SRC/$a/screens" ]; then
        grep -rHnE "$INC([a-z]+/screens/|$SHELL_HDR)" "$SRC/$a/screens" | grep -vE "\"$a/screens/" \
            | sed "s/^/screens include another area's screens or the shell: /" >> "$OUT"
    fi
done
grep -rHnw --include='*.cpp' --include='*.h' 'isPostgres' "$SRC" | grep -v "^$SRC/db/" \
    | sed 's/^/an engine branch outside the database layer: /' >> "$OUT"
if [ -s "$OUT" ]; then
    cat "$OUT"
    exit 1
fi
echo "the rooms' include rules hold and engine branches stay in the database layer"
