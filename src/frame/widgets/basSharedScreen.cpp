// The list and combo boxes that the shared look-ups fill.
#include "frame/core/ErrorTrap.h"
#include "frame/core/basShared.h"
#include "frame/widgets/basSharedScreen.h"
#include <QComboBox>
#include <QListWidget>
#include <QWidget>

namespace qv {

namespace {

namespace bassharedscreen {
const QString Module = QStringLiteral("basShared");
} // namespace bassharedscreen

void fill(QComboBox* box, const QStringList& items)
{
    box->clear();
    box->addItems(items);
}

// Finds a combo box by its object name. A null screen and a missing box are treated alike: both go
// to fail with the name of the box.
QComboBox* combo(QWidget* screen, const char* name)
{
    QComboBox* c = screen ? screen->findChild<QComboBox*>(QLatin1String(name)) : nullptr;
    if (!c)
        fail(QStringLiteral("The screen has no %1").arg(QLatin1String(name)));
    return c;
}

} // namespace

void LoadListGeneric(QComboBox* box, const QString& ListType)
{
    if (!box)
        return;
    QStringList items = ListTexts(ListType, false);
    // The blank line is added only in front of real entries, so a type without entries leaves the
    // box with no lines at all. FillGenericList differs here: it goes by AddBlank alone.
    if (!items.isEmpty())
        items.prepend(QString());
    fill(box, items);
}

void LoadListGeneric(QListWidget* box, const QString& ListType)
{
    if (!box)
        return;
    QStringList items = ListTexts(ListType, false);
    if (!items.isEmpty())
        items.prepend(QString());
    box->clear();
    box->addItems(items);
}

void FillGenericList(QComboBox* box, const QString& ListType, bool AddBlank)
{
    if (!box)
        return;
    QStringList items = ListTexts(ListType, true);
    if (AddBlank)
        items.prepend(QString());
    fill(box, items);
}

void FillGPsWard(QWidget* screen, const QString& Hospital)
{
    trap(bassharedscreen::Module, QStringLiteral("FillGPsWard"), [&] {
        // The boxes are looked up before the lists are read and before any box is emptied.
        QComboBox* gp = combo(screen, "cmbGP");
        QComboBox* ward = combo(screen, "cmbWard");
        const GPsAndWards lists = GPsWardLists(Hospital);
        fill(gp, lists.gps);
        fill(ward, lists.wards);
    });
}

void FillGPsClinWard(QWidget* screen, const QString& Hospital)
{
    trap(bassharedscreen::Module, QStringLiteral("FillGPsClinWard"), [&] {
        QComboBox* gp = combo(screen, "cmbGP");
        QComboBox* clin = combo(screen, "cmbClinician");
        QComboBox* ward = combo(screen, "cmbWard");
        const SourceLists lists = GPsClinWardLists(Hospital);
        fill(gp, lists.gps);
        fill(clin, lists.clinicians);
        fill(ward, lists.wards);
    });
}

void FillMRU(QComboBox* cMRU)
{
    if (!cMRU)
        return;
    const QStringList samples = ReadMRU();
    fill(cMRU, samples);
    // Adding items to an empty combo box makes Qt select the first one, which would look as if the
    // newest sample had been chosen. Index -1 takes that selection away, and an editable box has
    // its text cleared too.
    if (!samples.isEmpty()) {
        cMRU->setCurrentIndex(-1);
        if (cMRU->isEditable())
            cMRU->setEditText(QString());
    }
}

void UPDATEMRU(const QString& SampleID, QComboBox* cMRU)
{
    // Recorded before the refill, so that the list read back can include this sample. With a null
    // box the sample is still recorded and FillMRU just returns.
    RecordMRU(SampleID);
    FillMRU(cMRU);
}

} // namespace qv
