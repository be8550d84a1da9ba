/*
 * Hands the shared history screen a title, a name and the sensitivity row and heading sources,
 * adding no behaviour itself.
 */
#include "microreports/screens/frmManageSensitivities.h"

namespace qv {

frmManageSensitivities::frmManageSensitivities(QWidget* parent)
    : ResultHistoryScreen(QStringLiteral("Quorvane - Sensitivities"), QStringLiteral("frmManageSensitivities"),
                          SensitivityHistoryRows, SensitivityHistoryHeadings, parent)
{
}

} // namespace qv

#include "moc_frmManageSensitivities.cpp"
