/*
 * Hands the shared history screen a title, a name and the isolate row and heading sources, adding
 * no behaviour.
 */
#include "microreports/screens/frmManageIsolates.h"

namespace qv {

frmManageIsolates::frmManageIsolates(QWidget* parent)
    : ResultHistoryScreen(QStringLiteral("Quorvane - Isolates"), QStringLiteral("frmManageIsolates"), IsolateHistoryRows,
                          IsolateHistoryHeadings, parent)
{
}

} // namespace qv

#include "moc_frmManageIsolates.cpp"
