#!/bin/sh
# Checks the include rules of the rooms (see docs/architecture.md):
# - src/frame/core includes nothing of the toolkit, the shell or an area;
# - src/frame/widgets includes nothing of the shell or an area;
# - an area's widget-free code includes no screens, nor the toolkit;
# - an area's screens include no other area's screens, nor the shell;
# - only the database layer (src/db) asks which engine it runs on: elsewhere an
#   engine difference is a db::Dialect member;
# - every member of a table of openers (a struct named ...SideScreens or
#   ...Doors) is a door (frame/core/Doors.h), so that the screen table's door
#   test sees whether it was filled.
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
find "$SRC" -name '*.h' -exec awk '
    /^[[:space:]]*struct [A-Za-z0-9_]+(SideScreens|Doors)[[:space:]]*[{]/ { inside = 1 }
    inside && /static inline std::(function|array)/ { print FILENAME ":" FNR ": " $0 }
    inside && /^[[:space:]]*[}];/ { inside = 0 }
' {} + | sed 's/^/a table of openers with a member that is not a door: /' >> "$OUT"
if [ -s "$OUT" ]; then
    cat "$OUT"
    exit 1
fi
echo "the rooms' include rules hold, engine branches stay in the database layer and the tables of openers hold doors"
