/*
 * Shows one of eight code lists at a time on the shared code list screen. The checked option
 * button decides the list: chosen() finds its index, and listType() and printHeading() look that
 * index up in kOptions. m_shownOption remembers which list the grid holds, so a refused switch can
 * go back to it.
 */
#include "definitions/screens/frmLists.h"
#include "frame/core/ErrorTrap.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

struct ListOption {
    const char* caption;
    const char* type;
    const char* heading;
};
namespace frmlists {
// The position here is the option index used by optList, ListTypeOf and chosen(), so a new entry
// also needs the array size and the loops' 8 raised.
const ListOption kOptions[] = {
    {"Clinical Details", "CD", "Clinical Details."}, {"Pathogens", "PA", "Pathogens."},
    {"Ovae", "OV", "Ova."},                          {"Sample Types", "ST", "Sample Types."},
    {"Antibiotics", "AC", "Antibiotics"},            {"Units", "UN", "Units"},
    {"Errors", "ER", "Errors"},                      {"Reagents", "RG", "Reagents"},
};
} // namespace frmlists

CodeListScreen::Design listsDesign()
{
    CodeListScreen::Design d;
    d.rules.sortChanges = true;
    d.codeLength = 5;
    d.takeOutOnDoubleClick = true;
    return d;
}

} // namespace

frmLists::frmLists(QWidget* parent) : CodeListScreen(QStringLiteral("frmLists"), listsDesign(), parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Listings"));
    auto* options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("fraLists"));
    auto* layout = new QVBoxLayout(options);
    for (int i = 0; i < 8; ++i) {
        auto* o = new QRadioButton(QLatin1String(frmlists::kOptions[i].caption), options);
        o->setObjectName(QStringLiteral("optList_%1").arg(i));
        layout->addWidget(o);
        optList[size_t(i)] = o;
        connect(o, &QRadioButton::clicked, this, [this, i] { optList_Click(i); });
    }
    optList[0]->setChecked(true);
    // The cast is unchecked: it relies on the base screen's layout being a box layout.
    static_cast<QBoxLayout*>(this->layout())->insertWidget(0, options);
}

QString frmLists::ListTypeOf(int option)
{
    return option >= 0 && option < 8 ? QLatin1String(frmlists::kOptions[option].type) : QString();
}

int frmLists::chosen() const
{
    for (int i = 0; i < 8; ++i)
        if (optList[size_t(i)]->isChecked())
            return i;
    return 0;
}

QString frmLists::listType() const
{
    return ListTypeOf(chosen());
}

QString frmLists::printHeading() const
{
    return QLatin1String(frmlists::kOptions[chosen()].heading);
}

void frmLists::Form_Activate()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_shownOption = chosen();
    LoadList();
}

void frmLists::optList_Click(int option)
{
    // Moves, sorts or adds not yet saved are given up only when the user says so.
    if (!mayReplaceList()) {
        // The clicked button is already checked by now. Checking the old one unchecks it, and
        // setChecked sends no clicked, so this slot is not entered again.
        optList[size_t(m_shownOption)]->setChecked(true);
        return;
    }
    m_shownOption = option;
    trap(module(), QStringLiteral("optList_Click"), [&] {
        // Needed when the slot is called directly: listType() goes by the checked button, so it
        // must be right before the list is loaded.
        optList[size_t(option)]->setChecked(true);
        LoadList();
        const QString caption = QLatin1String(frmlists::kOptions[option].caption);
        // The last letter is cut to make the singular: "Units" gives "Add New Unit".
        fraAdd->setTitle(QStringLiteral("Add New ") + caption.left(caption.size() - 1));
        clearBoxes();
        txtCode->setFocus();
    });
}

void frmLists::afterAdd()
{
    // The list is stored as soon as an item is added.
    cmdSave_Click();
}

} // namespace qv

#include "moc_frmLists.cpp"
