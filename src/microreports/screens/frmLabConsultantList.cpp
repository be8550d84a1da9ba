/*
 * Lists the microbiology samples of a period that match a chosen consultant status, and lets the
 * laboratory acknowledge them, take them off the list or print them. FillGrid is the centre: it
 * reads the rows into m_rows, copies them to the grid and hangs each sample's stored key on its
 * grid row. The click and Remove handlers find their sample through that key, and decide what is
 * allowed from the status text in the grid. Their writes report whether the sample was still as
 * shown; if not, the list is read again and the user told. Printing works from m_rows, not from
 * the grid.
 */
#include "microreports/screens/frmLabConsultantList.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basText.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include <QApplication>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmlabconsultantlist {
const QString kModule = QStringLiteral("frmLabConsultantList");

// The headings, the widths and the cells in FillGrid must each have this many entries. Columns
// count from 0, so Status, the ninth heading, is 8 and ACK is 9.
constexpr int kCols = 11;
constexpr int kStatusCol = 8;
constexpr int kAckCol = 9;

QString headings()
{
    return QStringLiteral("<SampleID|<Site Detail|<Run Date|<Sample Date|<Pat Name|<DOB|<Age|<Sex|<Status|<ACK|<ConAck");
}

// A sample the list showed that another workstation moved on meanwhile.
QString movedElsewhere(const QString& number)
{
    return QStringLiteral("Sample %1 was changed at another workstation; nothing was done and the list has been read "
                          "again.")
        .arg(number);
}

// grdSID_Click compares the ACK cell with "No" to find the present state, so a change of this
// wording must be made there as well.
QString yesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

QPushButton* button(const QString& name, const QString& caption, const QString& tip = {})
{
    auto* b = named(new QPushButton(caption), name);
    b->setAutoDefault(false);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QDateTimeEdit* dateBox(const QString& name)
{
    auto* d = named(new QDateTimeEdit, name);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    d->setCalendarPopup(true);
    return d;
}

// The hourglass while the worklist prints.
struct BusyPointer {
    // The destructor also runs when printing throws, so the pointer is put back on that road too.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};
} // namespace frmlabconsultantlist

frmLabConsultantList::frmLabConsultantList(QWidget* parent) : Screen(parent)
{
    using namespace frmlabconsultantlist;
    setWindowTitle(QStringLiteral("Quorvane --- Microbiology Samples for Consultant Review"));
    dtpFrom = dateBox(QStringLiteral("dtpFrom"));
    dtpTo = dateBox(QStringLiteral("dtpTo"));
    fraStatus = named(new QGroupBox(QStringLiteral("Filter By Status")), QStringLiteral("fraStatus"));
    const char* captions[] = {"With Consutant", "Released by consultant", "In Lab for Review", "All",
                              "Released by Lab"};
    auto* statuses = new QHBoxLayout(fraStatus);
    // The position of a button is its filter value: filter() casts i straight to
    // LabConsultantFilter, so the captions must stay in the order of that enumeration. The third
    // button, i = 2, gives LabConsultantFilter(2).
    for (int i = 0; i < 5; ++i) {
        optStatus[size_t(i)] = named(new QRadioButton(QLatin1String(captions[i])), QStringLiteral("optStatus_%1").arg(i));
        statuses->addWidget(optStatus[size_t(i)]);
    }
    // Needed before the FillGrid at the end of the constructor, which reads the chosen button.
    optStatus[0]->setChecked(true);
    cmdApplyFilter = button(QStringLiteral("cmdApplyFilter"), QStringLiteral("Search"));
    cmdRefresh = button(QStringLiteral("cmdRefresh_0"), QStringLiteral("Refresh"));
    cmdRemove = button(QStringLiteral("cmdRemove"), QStringLiteral("Remove"));
    // Stays off until a click lands on a sample shown as with the consultant.
    cmdRemove->setEnabled(false);
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), QStringLiteral("Print Result"));
    bCancel = button(QStringLiteral("bCancel"), QStringLiteral("Exit"), QStringLiteral("Exit Screen"));
    setCancelButton(bCancel);
    grdSID = named(new FlexGrid, QStringLiteral("grdSID"));
    grdSID->setCols(kCols);
    grdSID->setFixedCols(0);
    grdSID->setFormatString(headings());

    auto* period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("From")));
    period->addWidget(dtpFrom);
    period->addWidget(new QLabel(QStringLiteral("To")));
    period->addWidget(dtpTo);
    period->addWidget(cmdApplyFilter);
    period->addWidget(cmdRefresh);
    period->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("Click on sample ID to remove from list")));
    buttons->addStretch();
    for (QPushButton* b : {cmdRemove, cmdPrint, bCancel})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(period);
    v->addWidget(fraStatus);
    v->addWidget(grdSID, 1);
    v->addLayout(buttons);
    resize(1240, 640);

    connect(cmdApplyFilter, &QPushButton::clicked, this, [this] { FillGrid(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { FillGrid(); });
    connect(cmdRemove, &QPushButton::clicked, this, [this] { cmdRemove_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(grdSID, &FlexGrid::clicked, this, [this] { grdSID_Click(); });

    // The clock is read once, so the two ends lie exactly ten days apart. Both must be set before
    // the first fill, which takes its period from the boxes.
    const QDateTime now = Clock::now();
    dtpFrom->setDateTime(now.addDays(-10));
    dtpTo->setDateTime(now);
    FillGrid();
}

// With no button checked, the answer is the same filter the screen opens with.
LabConsultantFilter frmLabConsultantList::filter() const
{
    for (int i = 0; i < 5; ++i)
        if (optStatus[size_t(i)]->isChecked())
            return LabConsultantFilter(i);
    return LabConsultantFilter::WithConsultant;
}

// The stored key of the sample on a grid row, or 0 for no sample: the heading, a row outside the
// grid, or the blank row of an empty list, whose null row data converts to 0. Callers must test
// for 0 before they write.
qint64 frmLabConsultantList::storedAt(int row) const
{
    return row >= 1 && row < grdSID->rows() ? grdSID->rowData(row).toLongLong() : 0;
}

void frmLabConsultantList::FillGrid()
{
    using namespace frmlabconsultantlist;
    // Everything old goes before the read, so a read that fails or finds nothing leaves one blank
    // row, and printing has no earlier rows to use either.
    m_rows.clear();
    grdSID->setRows(2);
    for (int c = 0; c < kCols; ++c)
        grdSID->setTextMatrix(1, c, QString());
    // Without this, storedAt(1) could still answer with the key of a sample no longer shown.
    grdSID->setRowData(1, QVariant());
    const int widths[kCols] = {1240, 1700, 1000, 1600, 2500, 1000, 600, 500, 1800, 500, 800};
    for (int c = 0; c < kCols; ++c)
        grdSID->setColWidth(c, widths[c]);
    trap(kModule, QStringLiteral("FillGrid"), [&] {
        m_rows = LabConsultantList(dtpFrom->dateTime(), dtpTo->dateTime(), filter());
        if (m_rows.isEmpty())
            return;
        // One row more than the samples, for the heading: 12 samples make 13 rows, and m_rows[0]
        // stands in grid row 1.
        grdSID->setRows(int(m_rows.size()) + 1);
        for (int i = 0; i < m_rows.size(); ++i) {
            const LabConsultantRow& r = m_rows[i];
            // Same order as headings(); the click handlers rely on the status and ACK positions.
            const QStringList cells{r.number,  r.siteDetail, r.runDate, r.sampleDate,  r.PatName,   r.DoB,
                                    r.Age,     r.Sex,        r.statusText(), yesNo(r.ack), yesNo(r.conAck)};
            for (int c = 0; c < kCols; ++c)
                grdSID->setTextMatrix(i + 1, c, cells[c]);
            // The key used for writes, kept apart from the sample number the user sees in column
            // 0.
            grdSID->setRowData(i + 1, r.stored);
        }
        // The last sample becomes the current row, which is the row cmdRemove_Click works on.
        grdSID->setRow(int(m_rows.size()));
    });
}

// What a click does depends on the status and the column. A sample in the lab for review has its
// acknowledgement switched by the ACK column, or is deleted from the list by the sample ID column.
// A sample with the consultant only gets the Remove button enabled.
void frmLabConsultantList::grdSID_Click()
{
    using namespace frmlabconsultantlist;
    // Switched off first, so that every early return below leaves it off.
    cmdRemove->setEnabled(false);
    trap(kModule, QStringLiteral("grdSID_Click"), [&] {
        const int row = grdSID->mouseRow();
        const int col = grdSID->mouseCol();
        const qint64 stored = storedAt(row);
        if (stored == 0)
            return;
        const QString status = grdSID->textMatrix(row, kStatusCol);
        if (status.contains(QStringLiteral("In Lab for Review"), Qt::CaseInsensitive)) {
            if (col == kAckCol) {
                // The new value is the opposite of the cell: "No" gives true, anything else false.
                const bool ack = grdSID->textMatrix(row, kAckCol) == QLatin1String("No");
                // The cell shows the acknowledgement as stored: one that
                // could not be stored is told.
                bool set = false;
                const QString caption = QStringLiteral("Mark sampleID %1 %2")
                                            .arg(grdSID->textMatrix(row, 0),
                                                 ack ? QStringLiteral("acknowledged") : QStringLiteral("not acknowledged"));
                if (!writeOrTell(kModule, QStringLiteral("grdSID_Click"), caption,
                                 [&] { set = SetLabAck(stored, ack); }))
                    return;
                // The write ran without an error but did not take effect, so the row on show is
                // out of date.
                if (!set) {
                    // Taken before FillGrid, after which this row may hold another sample.
                    const QString number = grdSID->textMatrix(row, 0);
                    FillGrid();
                    iMsg(movedElsewhere(number), vbInformation);
                    return;
                }
                // Only this cell changes, so the list is not read again and the user keeps their
                // place.
                grdSID->setTextMatrix(row, kAckCol, yesNo(ack));
            } else if (col == 0) {
                const QString number = grdSID->textMatrix(row, 0);
                // Starts true so that answering No to the question, which skips the write, is not
                // taken for a sample moved elsewhere; it leads to a plain refill.
                bool removed = true;
                if (iMsg(QStringLiteral("Are You Sure you want to delete sampleID ") + number, vbYesNo + vbQuestion) ==
                        vbYes &&
                    !writeOrTell(kModule, QStringLiteral("grdSID_Click"), QStringLiteral("Delete sampleID ") + number, [&] {
                        // The status passed is the one this branch stands for; cmdRemove_Click
                        // passes WithConsultant instead.
                        removed = RemoveFromConsultantReview(stored, ConsultantListStatus::ReturnedToLab);
                    }))
                    return;
                if (!removed) {
                    FillGrid();
                    iMsg(movedElsewhere(number), vbInformation);
                    return;
                }
                FillGrid();
            }
        } else if (status.contains(QStringLiteral("With Consultant"), Qt::CaseInsensitive)) {
            cmdRemove->setEnabled(true);
        }
    });
}

void frmLabConsultantList::cmdRemove_Click()
{
    trap(frmlabconsultantlist::kModule, QStringLiteral("cmdRemove_Click"), [&] {
        // Works on the current row, not on the row of the last click.
        const int row = grdSID->row();
        const qint64 stored = storedAt(row);
        // The current row may have moved (arrow keys) since the click that
        // enabled Remove: only a sample the list shows with the consultant
        // is taken off.
        if (stored == 0 || !grdSID->textMatrix(row, frmlabconsultantlist::kStatusCol)
                                .contains(QStringLiteral("With Consultant"), Qt::CaseInsensitive)) {
            cmdRemove->setEnabled(false);
            return;
        }
        if (iMsg(QStringLiteral("Are you sure you want to remove selected report from consultant list"),
                 vbYesNo + vbQuestion) != vbYes)
            return;
        // Can start false, unlike in grdSID_Click, because answering No has already returned.
        bool removed = false;
        if (!writeOrTell(frmlabconsultantlist::kModule, QStringLiteral("cmdRemove_Click"), cmdRemove->text(),
                         [&] { removed = RemoveFromConsultantReview(stored, ConsultantListStatus::WithConsultant); }))
            return;
        const QString number = grdSID->textMatrix(row, 0);
        cmdRemove->setEnabled(false);
        // Read again whether or not the sample was removed, so the message below appears over the
        // fresh list.
        FillGrid();
        if (!removed)
            iMsg(frmlabconsultantlist::movedElsewhere(number), vbInformation);
    });
}

void frmLabConsultantList::cmdPrint_Click()
{
    trap(frmlabconsultantlist::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        frmlabconsultantlist::BusyPointer busy;
        LinePrinter& p = Printer().newDocument();
        p.setFontName(QStringLiteral("Courier New"));
        p.setOrientation(LinePrinter::Landscape);
        try {
            p.setFontSize(10);
            p.setFontBold(true);
            p.printLine();
            QString title = QStringLiteral("Micro Worklist");
            p.printLine(PadText(title, 108, QString(), 1));
            p.setFontSize(9);
            p.printLine(QString(135, QLatin1Char('-')));
            const QStringList lines = MicroWorklistLines(m_rows);
            for (int i = 0; i < lines.size(); ++i) {
                // Only the first line is bold; the lines after it print in normal weight.
                p.setFontBold(i == 0);
                p.printLine(lines[i]);
            }
            p.setFontBold(false);
            p.endDoc();
        } catch (...) {
            // A half-made document is dropped rather than printed, and the error goes on to trap.
            p.killDoc();
            throw;
        }
    });
}

} // namespace qv

#include "moc_frmLabConsultantList.cpp"
