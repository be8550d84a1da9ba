/*
 * Edits the list of recipients that get a copy of one sample's report. The opener sets the
 * hospital and the sample before showing; the first activation reads the lines into m_lines and
 * keeps a second list of them in m_stored. A click on a cell floats a combo box over it, and the
 * box's text goes into the line when the grid takes the focus back. Edits are made in m_lines and
 * the grid is repainted from it. Saving hands over both lists, so that a change made elsewhere
 * since the reading is noticed and not overwritten.
 */
#include "history/screens/frmCopyTo.h"
#include "db/Sql.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/SystemOptionUpdate.h"
#include "db/GuardedWrite.h"
#include "frame/core/Format.h"
#include "frame/core/TextWidths.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/basSharedScreen.h"
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace history;

namespace {
namespace frmcopyto {
const QString kModule = QStringLiteral("frmCopyTo");
} // namespace frmcopyto
// Both tables are indexed by the list number 0 to 2 that ListLength takes. sizeLists pairs the
// same numbers with the ward, clinician and GP boxes, so the order must agree in all three places.
const char* const kLengthOptions[3] = {"WardCCListLength", "ClinicianCCListLength", "GPCCListLength"};
const char* const kLengthNames[3] = {"Wards", "Clinicians", "GPs"};
} // namespace

frmCopyTo::frmCopyTo(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane"));
    auto* top = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    mnuWardListLength = file->addAction(QStringLiteral("&Ward List Length"));
    mnuWardListLength->setObjectName(QStringLiteral("mnuWardListLength"));
    mnuClinicianListLength = file->addAction(QStringLiteral("&Clinician List Length"));
    mnuClinicianListLength->setObjectName(QStringLiteral("mnuClinicianListLength"));
    mnuGPListLength = file->addAction(QStringLiteral("&GP List Length"));
    mnuGPListLength->setObjectName(QStringLiteral("mnuGPListLength"));
    file->addSeparator();
    mnuExit = file->addAction(QStringLiteral("E&xit"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    top->setMenuBar(menu);

    auto* original = new QHBoxLayout;
    original->addWidget(new QLabel(QStringLiteral("Send Original To"), this));
    lblOriginal = new QLabel(this);
    lblOriginal->setObjectName(QStringLiteral("lblOriginal"));
    original->addWidget(lblOriginal, 1);
    lblSampleID = new QLabel(this);
    lblSampleID->setObjectName(QStringLiteral("lblSampleID"));
    original->addWidget(lblSampleID);
    top->addLayout(original);
    top->addWidget(new QLabel(QStringLiteral("Send Copy To"), this));

    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setCols(5);
    g->setFixedCols(0);
    g->setFormatString(QStringList{QStringLiteral("<Wards").leftJustified(46), QStringLiteral("<Clinicians").leftJustified(53),
                                   QStringLiteral("<G.P.s").leftJustified(50), QStringLiteral("<Device").leftJustified(15),
                                   QString()}
                           .join(QLatin1Char('|')));
    g->installEventFilter(this);
    top->addWidget(g, 1);

    // The boxes are children of the grid's viewport, so floatBox can use a cell's rectangle as the
    // box's geometry without converting it. They start hidden and are shown only over a clicked
    // cell.
    auto combo = [&](const char* name) {
        auto* c = new QComboBox(g->viewport());
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->hide();
        c->installEventFilter(this);
        return c;
    };
    cmbWard = combo("cmbWard");
    cmbClinician = combo("cmbClinician");
    cmbGP = combo("cmbGP");
    // Typed names are held to SourceWidth characters. The printer box is left out because it is
    // made non-editable below and so has no line edit.
    for (QComboBox* c : {cmbWard, cmbClinician, cmbGP})
        c->lineEdit()->setMaxLength(SourceWidth);
    cmbPrinter = combo("cmbPrinter");
    cmbPrinter->setEditable(false);

    auto* buttons = new QHBoxLayout;
    static const char* clearFor[3] = {"Wards", "Clinicians", "G.P.s"};
    // The button's index doubles as the grid column it clears: 0, 1 and 2 equal ColWard,
    // ColClinician and ColGP, which cmdClear_Click relies on.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(QStringLiteral("Clear"), this);
        b->setObjectName(QStringLiteral("cmdClear_%1").arg(i));
        b->setToolTip(QString::fromLatin1(clearFor[i]));
        cmdClear[size_t(i)] = b;
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] { cmdClear_Click(i); });
    }
    buttons->addStretch();
    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    bCancel = new QPushButton(QStringLiteral("&Exit"), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(bCancel);
    top->addLayout(buttons);
    setCancelButton(bCancel);
    resize(1000, 400);

    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
    // Giving the grid the focus may already run g_GotFocus through the event filter. The direct
    // call covers the case where no focus event comes; a second run does no harm, since the first
    // has set m_editRow to -1 and only the tidying and repainting are repeated.
    for (QComboBox* c : {cmbWard, cmbClinician, cmbGP, cmbPrinter})
        connect(c, &QComboBox::activated, this, [this] { g->setFocus(); g_GotFocus(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(mnuExit, &QAction::triggered, this, [this] { unload(); });
    connect(mnuWardListLength, &QAction::triggered, this, [this] { ListLength(0); });
    connect(mnuClinicianListLength, &QAction::triggered, this, [this] { ListLength(1); });
    connect(mnuGPListLength, &QAction::triggered, this, [this] { ListLength(2); });

    // Recipients changed and not saved are asked about on Exit, Escape, the
    // menu's Exit and the close box: Yes saves them, No lets them go.
    leaveGuard().watch(
        QStringLiteral("The copy recipients"), [this] { return linesChanged(); },
        [this] {
            // The open box is closed and m_editRow reset before the lines go back to the stored
            // ones, so that a later focus change cannot put the abandoned text into a line.
            hideBoxes();
            m_editRow = -1;
            m_lines = m_stored;
            paint();
        },
        [this] { return saveLines(); });
}

// A box open over a cell with another text than the cell's counts as typed.
bool frmCopyTo::linesChanged() const
{
    // This compares against the lines last read or saved, so an edit that is undone by hand no
    // longer counts as a change.
    if (m_lines != m_stored)
        return true;
    // With no box open m_editRow is -1, and row 0 is the heading, so from here on only a real line
    // can differ.
    if (m_editRow < 1 || m_editRow > m_lines.size())
        return false;
    // Only the box that is open counts, because the hidden ones still hold text from earlier
    // cells. The device column has no box and falls through as nullptr.
    for (int col = ColWard; col <= ColDestination; ++col) {
        const QComboBox* box = col == ColWard ? cmbWard : col == ColClinician ? cmbClinician : col == ColGP ? cmbGP
                                                                                : col == ColDestination ? cmbPrinter
                                                                                                        : nullptr;
        if (box && box == m_editBox && box->currentText() != g->textMatrix(m_editRow, col))
            return true;
    }
    return false;
}

void frmCopyTo::setSample(qint64 stored)
{
    m_sample = stored;
    lblSampleID->setText(QString::number(stored));
}

void frmCopyTo::Load()
{
    FillGPsClinWard(this, Hospital);
    // The blank entry is put in after the lists are filled, so that it stands first, ahead of the
    // names.
    for (QComboBox* c : {cmbWard, cmbClinician, cmbGP})
        c->insertItem(0, QString());
    cmbPrinter->clear();
    cmbPrinter->addItems({QStringLiteral("Use Default"), QString()});
    for (const db::Row& r : db::rows(
             0, QStringLiteral("SELECT PrinterName FROM InstalledPrinters WHERE Location = 'Lab' ORDER BY PrinterName")))
        cmbPrinter->addItem(r[0].toString());
    // Blank lines are adjusted before m_stored is taken. Otherwise the adjustment itself would
    // look like an unsaved change and the user would be asked about it on leaving.
    m_lines = loadCopyTo(m_sample);
    adjustBlanks(m_lines);
    m_stored = m_lines;
    paint();
}

void frmCopyTo::Form_Activate()
{
    trap(frmcopyto::kModule, QStringLiteral("Form_Activate"), [&] {
        // The list is read once per opening: coming back from the list-length
        // choice keeps the edits.
        if (!m_loaded) {
            m_loaded = true;
            Load();
        }
        // The list lengths are read again at each activation, unlike the recipients, and the
        // destination column is set back to no width. Its values stay in the lines all the same.
        sizeLists();
        g->setColWidth(ColDestination, 0);
    });
}

void frmCopyTo::sizeLists()
{
    // The lengths as read: a length chosen is written only over these.
    QComboBox* const lists[3] = {cmbWard, cmbClinician, cmbGP};
    for (int i = 0; i < 3; ++i) {
        // The text is kept exactly as read, because ListLength hands it back as the value it
        // expects to replace. An option that is not set counts as 8 items.
        m_lengthsRead[i] = GetOptionSetting(QString::fromLatin1(kLengthOptions[i]), QStringLiteral("8"));
        SetComboDropHeight(lists[i], int(Val(m_lengthsRead[i])));
    }
}

void frmCopyTo::paint()
{
    // Row 0 holds the headings, so line i is painted in row i + 1. The cells follow the order of
    // the Column enum, and both must change together.
    g->setRows(1 + int(m_lines.size()));
    for (int i = 0; i < m_lines.size(); ++i) {
        const CopyRecipient& l = m_lines[i];
        const QStringList cells{l.ward, l.clinician, l.gp, l.device, l.destination};
        for (int c = 0; c < cells.size(); ++c)
            g->setTextMatrix(1 + i, c, cells[c]);
    }
}

void frmCopyTo::hideBoxes()
{
    // Forgetting the box before hiding it means that a focus change caused by the hiding finds no
    // box to take text from.
    m_editBox = nullptr;
    for (QComboBox* c : {cmbWard, cmbClinician, cmbGP, cmbPrinter})
        c->hide();
}

void frmCopyTo::floatBox(QComboBox* box, int row, int col)
{
    // This must come before m_editBox is set below, since it clears that pointer.
    hideBoxes();
    const QRect r = g->cellRect(row, col);
    // The box covers its cell but never gets too small to use: over a column 50 wide it is 80
    // wide, and it is at least as tall as its own size hint.
    box->setGeometry(r.left(), r.top(), qMax(r.width(), 80), qMax(r.height(), box->sizeHint().height()));
    box->setEditText(g->textMatrix(row, col));
    m_editRow = row;
    m_editBox = box;
    box->show();
    box->setFocus();
}

void frmCopyTo::g_Click()
{
    trap(frmcopyto::kModule, QStringLiteral("g_Click"), [&] {
        const int row = g->row();
        const int col = g->col();
        if (row < 1 || row > m_lines.size())
            return;
        // The reference points into m_lines, so toggling the device changes the line itself. A
        // line names either a GP or a ward and clinician: the ward and clinician boxes open only
        // while the GP is blank, and the GP box only while both of the others are.
        CopyRecipient& l = m_lines[row - 1];
        const bool hasGP = !l.gp.trimmed().isEmpty();
        switch (col) {
        case ColWard:
            if (!hasGP)
                floatBox(cmbWard, row, col);
            break;
        case ColClinician:
            if (!hasGP)
                floatBox(cmbClinician, row, col);
            break;
        case ColGP:
            if (l.ward.trimmed().isEmpty() && l.clinician.trimmed().isEmpty())
                floatBox(cmbGP, row, col);
            break;
        case ColDevice:
            toggleDevice(l);
            paint();
            break;
        case ColDestination:
            if (l.device == QLatin1String("Printer"))
                floatBox(cmbPrinter, row, col);
            break;
        default:
            break;
        }
    });
}

void frmCopyTo::cmbWard_LostFocus()
{
    trap(frmcopyto::kModule, QStringLiteral("cmbWard_LostFocus"), [&] {
        // An empty ward box is given the text GP. Otherwise the typed text is replaced by what
        // knownWard makes of it for this hospital. The result is left in the box, where g_GotFocus
        // reads it.
        if (cmbWard->currentText().trimmed().isEmpty()) {
            cmbWard->setEditText(QStringLiteral("GP"));
            return;
        }
        cmbWard->setEditText(knownWard(cmbWard->currentText(), Hospital));
    });
}

void frmCopyTo::cmbClinician_LostFocus()
{
    trap(frmcopyto::kModule, QStringLiteral("cmbClinician_LostFocus"), [&] {
        // The checked name is written back into the box, because g_GotFocus takes the line's text
        // from there. It must therefore run before the line is filled.
        cmbClinician->setEditText(QueryKnown(QStringLiteral("Clin"), cmbClinician->currentText(), Hospital));
    });
}

void frmCopyTo::cmbGP_LostFocus()
{
    trap(frmcopyto::kModule, QStringLiteral("cmbGP_LostFocus"), [&] {
        cmbGP->setEditText(QueryKnown(QStringLiteral("GP"), cmbGP->currentText(), Hospital));
    });
}

void frmCopyTo::g_GotFocus()
{
    trap(frmcopyto::kModule, QStringLiteral("g_GotFocus"), [&] {
        // The line is found from the remembered row and not from the grid's current one, which a
        // click on another cell may already have moved.
        const int row = m_editRow;
        if (row >= 1 && row <= m_lines.size()) {
            CopyRecipient& l = m_lines[row - 1];
            // m_editBox tells which column was edited. Each branch also clears the fields that
            // cannot stand beside the new one, which keeps a GP apart from a ward or clinician.
            if (m_editBox == cmbWard) {
                cmbWard_LostFocus();
                l.ward = cmbWard->currentText();
                l.gp.clear();
            } else if (m_editBox == cmbClinician) {
                cmbClinician_LostFocus();
                l.clinician = cmbClinician->currentText();
                l.gp.clear();
            } else if (m_editBox == cmbGP) {
                cmbGP_LostFocus();
                l.gp = cmbGP->currentText();
                l.ward.clear();
                l.clinician.clear();
            } else if (m_editBox == cmbPrinter) {
                l.destination = cmbPrinter->currentText();
            }
            // A line that has just got its first name goes by printer until the device cell is
            // clicked. A device already chosen is kept.
            if (l.device.isEmpty() && l.named())
                l.device = QStringLiteral("Printer");
        }
        // The row is reset before the boxes are hidden, so a focus event raised by the hiding does
        // not start this method again through the event filter.
        m_editRow = -1;
        hideBoxes();
        adjustBlanks(m_lines);
        paint();
    });
}

bool frmCopyTo::eventFilter(QObject* watched, QEvent* e)
{
    // The row test keeps an ordinary focus change from repainting the grid. The event is still
    // passed on, so the grid handles its focus as usual.
    if (watched == g && e->type() == QEvent::FocusIn && m_editRow >= 0)
        g_GotFocus();
    return Screen::eventFilter(watched, e);
}

void frmCopyTo::cmdClear_Click(int index)
{
    for (CopyRecipient& l : m_lines) {
        if (index == ColWard)
            l.ward.clear();
        else if (index == ColClinician)
            l.clinician.clear();
        else
            l.gp.clear();
    }
    // Only the box of the cleared column is closed, so its old text cannot return to a line that
    // was just emptied. A box open over another column stays as it is.
    QComboBox* cleared = index == ColWard ? cmbWard : index == ColClinician ? cmbClinician : cmbGP;
    cleared->hide();
    if (m_editBox == cleared)
        m_editBox = nullptr;
    adjustBlanks(m_lines);
    paint();
}

void frmCopyTo::cmdSave_Click()
{
    // The screen closes only after a successful save. After an error or a conflict it stays open
    // with the edits.
    if (saveLines())
        unload();
}

bool frmCopyTo::saveLines()
{
    bool saved = false;
    const bool ok = trap(frmcopyto::kModule, QStringLiteral("cmdSave_Click"), [&] {
        // Text still standing in an open box is taken into its line first, so that what is on
        // screen is what gets saved.
        if (m_editRow >= 0)
            g_GotFocus();
        const qint64 sample = m_sample;
        // m_stored goes along as the state the edits were based on. When the save succeeds it
        // becomes the new base, and linesChanged is false again.
        saved = saveCopyTo(sample, m_lines, m_stored);
        if (saved) {
            m_stored = m_lines;
            return;
        }
        // Another workstation changed this sample's recipients since they
        // were read: they are not replaced unseen. The list shown stays; the
        // next Save, made knowing, replaces them.
        m_stored = loadCopyTo(sample);
        adjustBlanks(m_stored);
    });
    // An error caught by trap and a conflict are told apart here: ok is false for the first, while
    // for the second ok is true and saved is false.
    if (!ok) {
        iMsg(QStringLiteral("The copies were not saved."), vbExclamation, QStringLiteral("Quorvane"), 0xC0C000);
        return false;
    }
    if (!saved) {
        // The blank parts of each recipient are dropped before joining: a ward A with a clinician
        // B and no GP reads "A B", with no stray space at the end.
        QStringList names;
        for (const CopyRecipient& l : m_stored)
            if (l.named())
                names << QStringList{l.ward, l.clinician, l.gp}.filter(QRegularExpression(QStringLiteral("\\S"))).join(
                    QLatin1Char(' '));
        iMsg(QStringLiteral("The copy recipients of this sample were changed at another workstation (now: %1). "
                            "Yours are kept on screen; Save again to replace them.")
                 .arg(names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "))),
             vbOKOnly + vbExclamation, QStringLiteral("Quorvane"), 0xC0C000);
    }
    return saved;
}

void frmCopyTo::ListLength(int list)
{
    trap(frmcopyto::kModule, QStringLiteral("ListLength"), [&] {
        fvqxDBox box;
        box.setOptions({QStringLiteral("8"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20"),
                        QStringLiteral("25"), QStringLiteral("30")});
        box.setPrompt(QStringLiteral("Enter number of items visible in '%1'").arg(QString::fromLatin1(kLengthNames[list])));
        box.showModal();
        // Anything that is not a whole number, an empty answer included, leaves the setting alone,
        // and so does 0.
        const QString answer = box.ReturnValue().trimmed();
        bool whole = false;
        const int n = answer.toInt(&whole);
        if (!whole || n == 0)
            return;
        try {
            SaveShownOptionSetting(QString::fromLatin1(kLengthOptions[list]), QString::number(n), m_lengthsRead[list],
                                   QStringLiteral("8"));
        } catch (const db::ChangedElsewhere& e) {
            // Another workstation's length is not written over unseen: it is
            // shown now, and a second choice writes knowingly.
            iMsg(ChangedElsewhereText(QStringLiteral("list length"), {}, e.columns()), vbExclamation,
                 QStringLiteral("Quorvane"), 0xC0C000);
        }
        // Runs after a conflict too: it applies the length now stored and refreshes m_lengthsRead,
        // which is what lets a second choice go through.
        sizeLists();
    });
}

} // namespace qv

#include "moc_frmCopyTo.cpp"
