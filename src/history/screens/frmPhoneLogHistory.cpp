/*
 * Lists recorded telephone calls in a grid, filtered by a date range or by one sample, and lets
 * the user remove a call or export the list. Activation, a search that passes its checks and a
 * removal all end in FillG, which takes the choices through filter(), reads the entries and
 * rebuilds the rows. Each filled row carries its call's counter as row data, and g_Click hands
 * that counter to the removal. FillG also keeps the filter it used in m_listed, so that the title
 * of the export describes the rows on screen and not choices changed since.
 */
#include "history/screens/frmPhoneLogHistory.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace history;

namespace {
namespace frmphoneloghistory {
const QString kModule = QStringLiteral("frmPhoneLogHistory");
} // namespace frmphoneloghistory
// The column of the remove cross. It must match the empty heading in the format string and the
// empty cell FillG writes: date, sample and name take 0 to 2, the letters 3 to 10, then phoned to,
// comment and phoned by 11 to 13.
constexpr int ColCross = 14;

// Pads a heading with blanks, because the format string takes a column's width from the length of
// its heading. A heading longer than the width comes back uncut.
QString padded(const QString& heading, int width)
{
    return heading.leftJustified(width, QLatin1Char(' '));
}
} // namespace

frmPhoneLogHistory::frmPhoneLogHistory(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Phone Log History"));
    auto* top = new QVBoxLayout(this);
    auto* fra = new QGroupBox(QStringLiteral("Filter By"), this);
    auto* fl = new QGridLayout(fra);
    optDate = new QRadioButton(QStringLiteral("Date to Date"), fra);
    optDate->setObjectName(QStringLiteral("optDate"));
    optDate->setChecked(true);
    dtFrom = new TypedDateBox(fra);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtFrom->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtTo = new TypedDateBox(fra);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    dtTo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    optSampleID = new QRadioButton(QStringLiteral("Sample ID"), fra);
    optSampleID->setObjectName(QStringLiteral("optSampleID"));
    txtSampleID = new QLineEdit(fra);
    txtSampleID->setObjectName(QStringLiteral("txtSampleID"));
    txtSampleID->setPlaceholderText(QStringLiteral("Enter SampleID"));
    fl->addWidget(optDate, 0, 0);
    fl->addWidget(new QLabel(QStringLiteral("From"), fra), 0, 1);
    fl->addWidget(dtFrom, 0, 2);
    fl->addWidget(new QLabel(QStringLiteral("To"), fra), 0, 3);
    fl->addWidget(dtTo, 0, 4);
    fl->addWidget(optSampleID, 1, 0);
    fl->addWidget(txtSampleID, 1, 2);
    top->addWidget(fra);

    g = new FlexGrid(this);
    g->setObjectName(QStringLiteral("g"));
    // The headings below stand in the order of the cells FillG builds. A column added or moved has
    // to change in both places, in this count and in ColCross.
    g->setCols(16);
    g->setFixedCols(0);
    g->setFormatString(QStringList{"<" + padded("Date Time", 29), "<" + padded("Sample ID", 17),
                                   padded("Patient Name", 22), "^" + padded("H", 4), "^" + padded("B", 4),
                                   "^" + padded("C", 4), "^" + padded("I", 5), "^" + padded("G", 4),
                                   "^" + padded("X", 4), "^" + padded("M", 3), "^" + padded("E", 3),
                                   "<" + padded("Phoned To", 22), "<" + padded("Comment", 46),
                                   "<" + padded("Phoned By", 15), padded(QString(), 4), "<" + padded("Phone To", 26)}
                           .join(QLatin1Char('|')));
    top->addWidget(g, 1);

    auto* buttons = new QHBoxLayout;
    cmdSearch = new QPushButton(QStringLiteral("Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdExcel = new QPushButton(QStringLiteral("Export to Excel"), this);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    lblExcelInfo = new QLabel(QStringLiteral("Exporting..."), this);
    lblExcelInfo->setObjectName(QStringLiteral("lblExcelInfo"));
    lblExcelInfo->hide();
    cmdCancel = new QPushButton(QStringLiteral("Exit"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdSearch);
    buttons->addWidget(cmdExcel);
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);
    setCancelButton(cmdCancel);
    resize(1200, 600);

    // The clicked signal comes from the user's click and not from setChecked, so choosing the
    // dates by hand drops the typed sample while code can set the choices without this side
    // effect.
    connect(optDate, &QRadioButton::clicked, this, [this] { txtSampleID->clear(); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });
}

// Each activation puts the dates back to yesterday and today and reads the list again. The
// opener's SampleID is applied once, guarded by m_openedOnSample, so returning to the screen does
// not force that sample on the user again.
void frmPhoneLogHistory::Form_Activate()
{
    trap(frmphoneloghistory::kModule, QStringLiteral("Form_Activate"), [&] {
        const QDate today = Clock::now().date();
        dtFrom->setDate(today.addDays(-1));
        dtTo->setDate(today);
        if (!m_openedOnSample && !SampleID.trimmed().isEmpty()) {
            m_openedOnSample = true;
            // Both radio buttons share the group box, so checking this one unchecks optDate and
            // filter() then reports a sample filter.
            optSampleID->setChecked(true);
            txtSampleID->setText(SampleID.trimmed());
        }
        FillG();
    });
}

// Dates and sample text are filled in whatever the kind, so the reader has to go by kind. The text
// is passed on untrimmed, and with neither button checked the kind is None.
PhoneLogFilter frmPhoneLogHistory::filter() const
{
    PhoneLogFilter f;
    f.kind = optDate->isChecked() ? PhoneLogFilter::Dates
                                  : optSampleID->isChecked() ? PhoneLogFilter::Sample : PhoneLogFilter::None;
    f.from = dtFrom->date();
    f.to = dtTo->date();
    f.sampleText = txtSampleID->text();
    return f;
}

// Calls are appended below one blank row, which is removed at the end if at least one call was
// added. With three calls the grid grows from 2 rows to 5 and ends with 4, heading included; with
// none the blank row stays.
void frmPhoneLogHistory::FillG()
{
    trap(frmphoneloghistory::kModule, QStringLiteral("FillG"), [&] {
        // Cutting the grid to two rows can leave a call of the previous list in row 1, so its
        // texts and its counter are emptied by hand. The null counter is what makes a click on the
        // blank row do nothing.
        g->setRows(2);
        for (int c = 0; c < g->cols(); ++c)
            g->setTextMatrix(1, c, QString());
        g->setRowData(1, QVariant());
        g->setFixedRows(1);
        // Kept before the read, so the entries and the title of a later export come from the same
        // choices.
        m_listed = filter();
        const QList<PhoneLogEntry> entries = phoneLogEntries(*m_listed);
        for (const PhoneLogEntry& e : entries) {
            QStringList cells{Format(e.when, QStringLiteral("dd/mm/yy hh:mm")), QString::number(e.sampleId),
                              e.patName};
            // A letter the call lacks still gets an empty cell; otherwise the cells after it would
            // slide to the left.
            for (QChar letter : PhoneLetters)
                cells << (e.discipline.contains(letter) ? QString(letter) : QString());
            // The empty string holds the place of the cross column. Trimming the last cell drops
            // the blank left over when the title or the name is missing.
            cells << e.phonedTo << e.comment << e.phonedBy << QString()
                  << QString(e.title + QLatin1Char(' ') + e.personName).trimmed();
            g->addItem(cells);
            const int row = g->rows() - 1;
            g->setRowData(row, e.counter);
            g->setCellPicture(row, ColCross, GridPicture::Cross);
            for (int c = 1; c <= 7; ++c) {
                const QString tip = phoneLetterName(g->textMatrix(row, c));
                if (!tip.isEmpty())
                    g->setCellToolTip(row, c, tip);
            }
        }
        if (!entries.isEmpty())
            g->removeItem(1);
    });
}

// These checks belong to the button: FillG does not make them when it is called from elsewhere.
// Equal dates pass.
void frmPhoneLogHistory::cmdSearch_Click()
{
    if (optDate->isChecked() && dtFrom->date() > dtTo->date()) {
        iMsg(QStringLiteral("From date cannot be bigger than To date"), vbOKOnly, QStringLiteral("Quorvane"),
             0xC0C000);
        return;
    }
    if (optSampleID->isChecked() && txtSampleID->text().trimmed().isEmpty()) {
        iMsg(QStringLiteral("Enter sample id first"), vbOKOnly, QStringLiteral("Quorvane"), 0xC0C000);
        return;
    }
    FillG();
}

void frmPhoneLogHistory::g_Click()
{
    trap(frmphoneloghistory::kModule, QStringLiteral("g_Click"), [&] {
        // The cell under the mouse is preferred; a negative mouse position falls back to the
        // grid's current cell.
        const int row = g->mouseRow() >= 0 ? g->mouseRow() : g->row();
        const int col = g->mouseCol() >= 0 ? g->mouseCol() : g->col();
        // Row 0 is the heading, and a row without a counter is the blank one of an empty list.
        if (row < 1 || col != ColCross || g->rowData(row).isNull())
            return;
        if (iMsg(QStringLiteral("Are you sure you want to remove this phone log entry?"), vbYesNo + vbQuestion,
                 QStringLiteral("Quorvane"), 0xC0C000) != vbYes)
            return;
        // When the removal cannot be written the list stays as it is. After a success it is read
        // again, with the choices as they stand at that moment.
        if (!writeOrTell(frmphoneloghistory::kModule, QStringLiteral("g_Click"), QStringLiteral("Remove phone log entry"),
                         [&] { removePhoneLogEntry(g->rowData(row).toLongLong()); }))
            return;
        FillG();
    });
}

void frmPhoneLogHistory::cmdExcel_Click()
{
    trap(frmphoneloghistory::kModule, QStringLiteral("cmdExcel_Click"), [&] {
        const PhoneLogFilter listed = m_listed.value_or(filter());
        // Each title line ends in a carriage return. A filter of kind None adds no second line.
        QString title = QStringLiteral("Phone Log History\r");
        if (listed.kind == PhoneLogFilter::Dates)
            title += QStringLiteral("From ") + Format(listed.from, QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(" To ") + Format(listed.to, QStringLiteral("dd/MM/yyyy")) + QLatin1Char('\r');
        else if (listed.kind == PhoneLogFilter::Sample)
            title += QStringLiteral("For SampleId ") + listed.sampleText + QLatin1Char('\r');
        ExportGridToExcel(g, this, title);
    });
}

} // namespace qv

#include "moc_frmPhoneLogHistory.cpp"
