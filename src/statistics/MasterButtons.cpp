/*
 * Looks up each master button in a constant table and runs the one SQL statement its row
 * describes. Caption and statement both go through buttonOf, so they come from the same row and
 * share its range check.
 */
#include "statistics/MasterButtons.h"
#include "db/Sql.h"
#include "frame/core/ErrorTrap.h"

namespace qv::statistics {

namespace masterbuttons {

struct Button {
    const char* caption;
    // Written into the statement as an identifier, which cannot be bound as a value.
    const char* table;
    // Chooses between emptying the table and marking its rows as printed.
    bool removesRequests;
};

// In the order of MasterButton.
constexpr Button Buttons[MasterButtonCount] = {
    {"Set All Haematology Status to  Printed", "HaemResults", false},
    {"Set All Biochemistry Status to  Printed", "BioResults", false},
    {"Set All Coagulation Status to  Printed", "CoagResults", false},
    {"Set All Immunology Status to  Printed", "ImmResults", false},
    {"Set All Endocrinology Status to  Printed", "EndResults", false},
    {"Set All Blood Gas Status to  Printed", "BgaResults", false},
    {"Remove All Biochemistry Requests", "BioRequests", true},
    {"Remove All Coagulation Requests", "CoagRequests", true},
    {"Remove All Immunology Requests", "ImmRequests", true},
    {"Remove All Endocrinology Requests", "EndRequests", true},
};

// The check must come before the array access, which relies on fail() not returning.
const Button& buttonOf(MasterButton b)
{
    const int i = int(b);
    if (i < 0 || i >= MasterButtonCount)
        fail(QStringLiteral("No such master button %1").arg(i));
    return Buttons[i];
}

} // namespace masterbuttons

QString MasterButtonCaption(MasterButton b)
{
    return QLatin1String(masterbuttons::buttonOf(b).caption);
}

qint64 RunMasterButton(MasterButton b)
{
    const masterbuttons::Button& button = masterbuttons::buttonOf(b);
    if (button.removesRequests)
        return db::exec(0, QStringLiteral("DELETE FROM %1").arg(QLatin1String(button.table)));
    // A null Printed counts as not printed; rows already marked are left alone and stay out of the
    // returned number.
    return db::exec(0, QStringLiteral("UPDATE %1 SET Printed = 1 WHERE COALESCE(Printed, 0) = 0")
                           .arg(QLatin1String(button.table)));
}

} // namespace qv::statistics
