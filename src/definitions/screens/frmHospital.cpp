/*
 * Fits the shared code list screen to hospitals: codes of up to 5 characters, names of up to 30,
 * and its own titles.
 */
#include "definitions/screens/frmHospital.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include <QGroupBox>

namespace qv {

namespace {
CodeListScreen::Design hospitalDesign()
{
    CodeListScreen::Design d;
    d.saveHidden = false;
    d.codeLength = 5;
    d.textLength = 30;
    d.textLabel = QStringLiteral("Name");
    return d;
}
} // namespace

frmHospital::frmHospital(QWidget* parent) : CodeListScreen(QStringLiteral("frmHospital"), hospitalDesign(), parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Hospitals"));
    fraAdd->setTitle(QStringLiteral("Add New Hospital"));
}

void frmHospital::Form_Activate()
{
    // Loaded on the first activation only, so coming back does not replace the list on show.
    if (m_loaded)
        return;
    m_loaded = true;
    LoadList();
    Set_Font(this, FONT());
}

} // namespace qv

#include "moc_frmHospital.cpp"
