/*
 * Edits, prints and deletes from one comment list at a time, chosen among seventeen radio buttons
 * that all draw on a single option table. A click first asks whether the list on show may be given
 * up, then records the new option, sets the typing limit and loads the list. The hooks for list
 * type and print heading look up the checked button each time they are called, so the right button
 * must be checked before LoadList runs. The option last loaded is remembered separately, so that a
 * refused switch can go back to it.
 */
#include "definitions/screens/frmComments.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// One row of the option table. The caption is button text, so a literal ampersand is doubled in
// it, while the heading goes to the printer and has a single one.
struct CommentOption {
    const char* caption;
    const char* type;
    const char* heading;
    bool (*available)(); // the department switch of the working site
};
bool always() { return true; }

namespace frmcomments {
// The position of a row is its option number, shared by the buttons, ListTypeOf and chosen. A row
// put in the middle renumbers those after it, and a row added also needs the 17 changed in the
// loops, in ListTypeOf and in the optType array. The switches are wrapped in functions so that
// they are read when the screen is activated, not when the table is initialised.
const CommentOption kOptions[] = {
    {"Biochemistry Comments", "BI", "Biochemistry Comments.", [] { return bool(DEPTBIO(0)); }},
    {"Blood Gas Comments", "BG", "Blood Gas Comments.", [] { return bool(DEPTBGA(0)); }},
    {"Coagulation Comments", "CO", "Coagulation Comments.", [] { return bool(DEPTCOAG(0)); }},
    {"Cytology Comments", "CI", "Cytology Comments", [] { return bool(DEPTCYTO(0)); }},
    {"Demographic Comments", "DE", "Demographic Comments.", always},
    {"Endocrinology Comments", "EN", "Endocrinology Comments.", [] { return bool(DEPTEND(0)); }},
    {"Haematology Comments", "HA", "Haematology Comments.", always},
    {"Histology Comments", "HI", "Histology Comments", [] { return bool(DEPTHISTO(0)); }},
    {"Immunology Comments", "IM", "Immunology Comments.", [] { return bool(DEPTIMM(0)); }},
    {"Micro Comments", "MG", "Micro Comments.", [] { return bool(DEPTMICRO(0)); }},
    {"Semen Comments", "SE", "Semen Comments.", [] { return bool(DEPTSEMEN(0)); }},
    {"C&&S Comments", "BA", "C&S Comments", [] { return bool(DEPTMICRO(0)); }},
    {"Clinical Details", "CD", "Clinical Details.", always},
    {"Immunology Results", "IR", "Immunology Results", [] { return bool(DEPTIMM(0)); }},
    {"Urine Comments", "UC", "Urine Comments", [] { return bool(DEPTMICRO(0)); }},
    // The blood culture lists have no heading of their own: their captions serve.
    {"B/C Consultant Comment", "ConsComment", "B/C Consultant Comment", always},
    {"B/C M.Scient. Comment", "MSComment", "B/C M.Scient. Comment", always},
};
} // namespace frmcomments

CodeListScreen::Design commentsDesign()
{
    CodeListScreen::Design d;
    d.rules.sortChanges = true;
    d.saveHidden = false;
    d.codeLength = 5;
    // The upper end of the 3 to 5 characters; the lower end is kept by checkCode.
    d.textLength = 320;
    d.takeOutOnDoubleClick = true;
    d.add = QStringLiteral("&Add");
    d.moveUp = QStringLiteral("Move &Up");
    d.moveDown = QStringLiteral("Move &Down");
    d.save = QStringLiteral("&Save");
    return d;
}

} // namespace

frmComments::frmComments(QWidget* parent) : CodeListScreen(QStringLiteral("frmComments"), commentsDesign(), parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Comments"));
    auto* options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("fraType"));
    auto* layout = new QGridLayout(options);
    for (int i = 0; i < 17; ++i) {
        auto* o = new QRadioButton(QLatin1String(frmcomments::kOptions[i].caption), options);
        o->setObjectName(QStringLiteral("optType_%1").arg(i));
        // Nine buttons to a column: option 8 is the last of the first column, option 9 starts the
        // second at row 0, and option 16 ends it at row 7.
        layout->addWidget(o, i % 9, i / 9);
        optType[size_t(i)] = o;
        connect(o, &QRadioButton::clicked, this, [this, i] { optType_Click(i); });
    }
    // Checking a button in code does not emit clicked, so no list is loaded here; that waits for
    // Form_Activate.
    optType[0]->setChecked(true);
    // The cast relies on the base screen having a box layout; index 0 puts the options above
    // everything else.
    static_cast<QBoxLayout*>(this->layout())->insertWidget(0, options);

    cmdDelete = namedButton(fraAdd, "cmdDelete", QStringLiteral("Delete"));
    static_cast<QVBoxLayout*>(fraAdd->layout())->addWidget(cmdDelete, 0, Qt::AlignRight);
    connect(cmdDelete, &QPushButton::clicked, this, &frmComments::cmdDelete_Click);
}

QString frmComments::ListTypeOf(int option)
{
    // A number outside 0 to 16 gives an empty type instead of reading past the table.
    return option >= 0 && option < 17 ? QLatin1String(frmcomments::kOptions[option].type) : QString();
}

int frmComments::chosen() const
{
    // The buttons share one parent and so exclude each other: the first one found checked is the
    // only one.
    for (int i = 0; i < 17; ++i)
        if (optType[size_t(i)]->isChecked())
            return i;
    return 0;
}

QString frmComments::listType() const
{
    return ListTypeOf(chosen());
}

QString frmComments::printHeading() const
{
    return QLatin1String(frmcomments::kOptions[chosen()].heading);
}

void frmComments::setTextLength()
{
    // Typing keeps to the list's width; a comment taken out is shown whole.
    if (const QValidator* v = txtText->validator()) {
        // QLineEdit does not own its validator, so the old one is detached and deleted here.
        // Otherwise one more would stay behind at each change of list.
        txtText->setValidator(nullptr);
        delete v;
    }
    // Demographic comments get 160 characters, half of what the other lists allow.
    LimitTyping(txtText, listType() == QLatin1String("DE") ? 160 : 320);
}

void frmComments::Form_Activate()
{
    if (m_loaded)
        return;
    // Set before the load, so that a later activation does not load again over unsaved work, even
    // if this load failed.
    m_loaded = true;
    trap(module(), QStringLiteral("Form_Activate"), [&] {
        for (int i = 0; i < 17; ++i)
            optType[size_t(i)]->setEnabled(frmcomments::kOptions[i].available());
        setTextLength();
        // Must agree with the list about to be loaded, since a refused switch returns to this
        // option.
        m_shownOption = chosen();
        LoadList();
    });
}

void frmComments::optType_Click(int option)
{
    // Moves, sorts or adds not yet saved are given up only when the user says so.
    if (!mayReplaceList()) {
        // The clicked button is already checked when this runs, so the former one is checked
        // again. That works only because m_shownOption is not changed until the switch is allowed.
        optType[size_t(m_shownOption)]->setChecked(true);
        return;
    }
    m_shownOption = option;
    trap(module(), QStringLiteral("optType_Click"), [&] {
        optType[size_t(option)]->setChecked(true);
        setTextLength();
        LoadList();
        const QString caption = optType[size_t(option)]->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        fraAdd->setTitle(QStringLiteral("Add New ") + caption.left(caption.size() - 1));
        clearBoxes();
        txtCode->setFocus();
    });
}

bool frmComments::checkCode(const QString& code)
{
    // Two characters or fewer are refused here, so "AB" fails and "ABC" goes on to the checks of
    // the base class.
    if (code.size() > 2)
        return CodeListScreen::checkCode(code);
    iMsg(QStringLiteral("Please Make Code 3 to 5 Characters"));
    return false;
}

void frmComments::cmdDelete_Click()
{
    // The delete is written at once, unlike adds and moves, which wait for Save.
    trap(module(), QStringLiteral("cmdDelete_Click"), [&] {
        // A delete that fails is told, the list and the code left as stored.
        if (!writeOrTell(module(), QStringLiteral("cmdDelete_Click"), cmdDelete->text(),
                         [&] { DeleteListItem(listType(), txtCode->text()); }))
            return;
        // The grid no longer shows the deleted code, so Save cannot write it back.
        dropDeleted(txtCode->text());
        clearBoxes();
    });
}

bool frmComments::printable() const
{
    // A single row with an empty code counts as nothing to print. The count is tested first, so
    // at(0) is read only when that row exists.
    return !(model().count() == 1 && model().at(0).Code.isEmpty());
}

void frmComments::printTitle()
{
    LinePrinter& p = Printer();
    p.printLine();
    p.tab(10);
    p.printLine(QStringLiteral("List of ") + printHeading());
}

void frmComments::printRow(const CodeListItem& item)
{
    // A code of up to five characters from column 10 ends well before the text at column 20.
    Printer().printRow({10, 20}, {item.Code.trimmed(), item.Text.trimmed()});
}

} // namespace qv

#include "moc_frmComments.cpp"
