/*
 * Lists one patient's samples and shows the composed report of the row the user picks. The caller
 * sets the patient first; the first activation then runs FillGrid. A click or a key release on the
 * list leads to showRow, which highlights the row, has FillResultMicro write the report and keeps
 * the sample's stored number in m_current. View/Edit and Print work from m_current, not from the
 * text on show. The list holds typed numbers, so the offset is added on the way to a report and
 * taken off again for the editor.
 */
#include "microreports/screens/frmMicroReport.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/basTextScreen.h"
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>

namespace qv {

namespace frmmicroreport {
const QString kModule = QStringLiteral("frmMicroReport");
const QColor Yellow(255, 255, 0);

// Rounds to the nearest whole number, since a floating value such as 999.9999 would otherwise be
// cut to 999 and shift each sample number by one.
qint64 offset()
{
    return qint64(std::llround(MICROOFFSET()));
}

// The list's heading: left-aligned headings padded to the column widths.
QString headings()
{
    // The order here must match the cells FillGrid writes and the date columns 1 and 2 that sortBy
    // tests. The padding sets the width: "SampleID" has 8 characters and gets 7 blanks to reach
    // 15.
    const std::pair<const char*, int> cols[] = {{"SampleID", 15}, {"Run Date", 22}, {"Sample Date", 33},
                                                {"Details", 66},  {"Age", 5},       {"Address", 64}};
    QStringList out;
    for (const auto& [text, width] : cols)
        out << QLatin1Char('<') + QString::fromLatin1(text).leftJustified(width);
    return out.join(QLatin1Char('|'));
}
} // namespace frmmicroreport

frmMicroReport::frmMicroReport(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Micro Reports"));
    lblName = named(new QLabel, QStringLiteral("lblName"));
    lblChart = named(new QLabel, QStringLiteral("lblChart"));
    lblDoB = named(new QLabel, QStringLiteral("lblDoB"));
    lblSex = named(new QLabel, QStringLiteral("lblSex"));
    lblClDetails = named(new QLabel, QStringLiteral("lblClDetails"));
    lblClDetails->setWordWrap(true);
    grdSID = named(new FlexGrid, QStringLiteral("grdSID"));
    grdSID->setCols(6);
    grdSID->setFixedCols(1);
    grdSID->setFormatString(frmmicroreport::headings());
    txtReport = named(new QTextEdit, QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(ReportWriter::BoxSize);
    txtReport->setFont(font);
    // The report is laid out in fixed-width columns, so wrapping a long line would break their
    // alignment.
    txtReport->setLineWrapMode(QTextEdit::NoWrap);
    fraReport = named(new QGroupBox(QStringLiteral("Report")), QStringLiteral("fraReport"));
    auto* frame = new QVBoxLayout(fraReport);
    frame->addWidget(lblClDetails);
    frame->addWidget(txtReport, 1);
    cmdView = named(new QPushButton(QStringLiteral("View/Edit")), QStringLiteral("cmdView"));
    cmdView->setVisible(false);
    cmdPrint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("cmdPrint"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdView, cmdPrint, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);
    PBar = named(new QProgressBar, QStringLiteral("PBar"));
    PBar->setTextVisible(false);

    auto* head = new QGridLayout;
    const std::pair<const char*, QLabel*> labels[] = {
        {"Name", lblName}, {"Chart", lblChart}, {"Date of Birth", lblDoB}, {"Sex", lblSex}};
    // Each pair takes two columns, caption then value: for i = 2 the caption goes in column 4 and
    // the date of birth in column 5, and only value columns stretch.
    for (int i = 0; i < 4; ++i) {
        head->addWidget(new QLabel(QLatin1String(labels[i].first)), 0, 2 * i);
        head->addWidget(labels[i].second, 0, 2 * i + 1);
        head->setColumnStretch(2 * i + 1, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PBar, 1);
    buttons->addWidget(cmdView);
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addWidget(grdSID, 1);
    v->addWidget(fraReport, 3);
    v->addLayout(buttons);
    resize(1000, 740);

    enableForOpener(cmdView, MicroReportSideScreens::editMicro);
    connect(grdSID, &FlexGrid::clicked, this, [this] { grdSID_Click(); });
    // The arrow keys move the row without a click, so the list's key releases are watched in
    // eventFilter.
    grdSID->installEventFilter(this);
    connect(cmdView, &QPushButton::clicked, this, [this] { cmdView_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintThis(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    enableInactivityClose(PBar);
}

// The four setters fill m_patient, which FillGrid searches by. They do not refresh the list, so
// they belong before the first activation.
void frmMicroReport::setPatName(const QString& v)
{
    m_patient.name = v;
    lblName->setText(v);
}
void frmMicroReport::setPatChart(const QString& v)
{
    m_patient.chart = v;
    lblChart->setText(v);
}
void frmMicroReport::setPatDoB(const QString& v)
{
    m_patient.dob = v;
    lblDoB->setText(v);
}
void frmMicroReport::setPatSex(const QString& v)
{
    m_patient.sex = v;
    lblSex->setText(v);
}

// Fills the list once for each showing. A repeated activation returns early and keeps the chosen
// sample; Form_Unload clears the flag so that the next showing reads again.
void frmMicroReport::Form_Activate()
{
    if (m_activated)
        return;
    m_activated = true;
    FillGrid();
}

void frmMicroReport::FillGrid()
{
    // No sample is chosen in a fresh list, so a number kept from the former one must not reach
    // Print or View/Edit.
    m_current = 0;
    cmdView->setVisible(false);
    // One heading and one blank row: this is what stays when the patient has no samples, and
    // storedOfRow gives 0 for the blank row.
    grdSID->setRows(2);
    for (int c = 0; c < 6; ++c) {
        grdSID->setTextMatrix(1, c, QString());
        grdSID->setCellData(1, c, QVariant());
    }
    trap(frmmicroreport::kModule, QStringLiteral("FillGrid"), [&] {
        const QList<MicroReportSample> rows = MicroReportSamples(m_patient);
        if (rows.isEmpty())
            return;
        grdSID->setRows(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            const MicroReportSample& r = rows[i];
            const QStringList cells{r.number, r.runDateText, r.sampleDateText, r.details, r.age, r.address};
            for (int c = 0; c < 6; ++c)
                grdSID->setTextMatrix(i + 1, c, cells[c]);
            // The dates are kept beside their text because sortBy compares them as dates; as text,
            // 02/01/2024 would come before 01/02/2023 or after it by day alone.
            grdSID->setCellData(i + 1, 1, r.runDate);
            grdSID->setCellData(i + 1, 2, r.sampleDate);
        }
        // The first sample becomes the current row without its report being shown, which gives
        // Print a row to fall back on.
        grdSID->setRow(1);
    });
}

void frmMicroReport::grdSID_Click()
{
    txtReport->clear();
    // A click on the heading sorts; row() would still name a sample row there, so the mouse
    // position decides.
    if (grdSID->mouseRow() == 0) {
        sortBy(grdSID->mouseCol());
        return;
    }
    showRow(grdSID->row());
}

qint64 frmMicroReport::storedOfRow(int row) const
{
    if (row < 1 || row >= grdSID->rows())
        return 0;
    const QString number = grdSID->textMatrix(row, 0).trimmed();
    // With an offset of 1000 the cell "25" gives 1025. Text that is no number converts to 0 and
    // gives the offset itself, which cmdView_Click turns away.
    return number.isEmpty() ? 0 : number.toLongLong() + frmmicroreport::offset();
}

void frmMicroReport::showRow(int row)
{
    txtReport->clear();
    if (row < 1)
        return;
    // Repaints the whole list so that the former highlight goes; column 0 is the fixed column and
    // keeps its own colour.
    for (int r = 1; r < grdSID->rows(); ++r)
        for (int c = 1; c < grdSID->cols(); ++c)
            grdSID->setCellBackColor(r, c, r == row ? frmmicroreport::Yellow : QColor());
    const qint64 stored = storedOfRow(row);
    if (stored == 0)
        return;
    FillResultMicro(stored);
    m_current = stored;
    // The number the microbiology screen knows the sample by.
    cmdView->setText(QStringLiteral("View/Edit ") + grdSID->textMatrix(row, 0).trimmed());
    cmdView->setVisible(true);
}

bool frmMicroReport::eventFilter(QObject* watched, QEvent* event)
{
    // A row reached with the arrow keys shows its report as a click does, so
    // the highlighted row, the report, View/Edit and Print stay one sample.
    if (watched == grdSID && event->type() == QEvent::KeyRelease && grdSID->row() >= 1 &&
        grdSID->row() == grdSID->rowSel() && storedOfRow(grdSID->row()) != m_current)
        showRow(grdSID->row());
    return Screen::eventFilter(watched, event);
}

void frmMicroReport::sortBy(int col)
{
    // The chosen sample stays the current row wherever the sort puts it, so
    // Print takes the sample that is highlighted.
    if (col == 1 || col == 2) {
        // As dates: the earliest first while the flag is off; a cell that is
        // no date ("Not Specified") is equal to every other.
        const bool latestFirst = m_toggle;
        // With the flag off, an earlier x gives true != false, so -1 puts it first; with the flag
        // on the same pair gives 1.
        grdSID->setCompare([this, col, latestFirst](int a, int b) {
            const QDateTime x = grdSID->cellData(a, col).toDateTime(), y = grdSID->cellData(b, col).toDateTime();
            if (!x.isValid() || !y.isValid() || x == y)
                return 0;
            return (x < y) != latestFirst ? -1 : 1;
        });
        grdSID->sortByColumn(col, GridSort::Custom);
    } else {
        grdSID->sortByColumn(col, m_toggle ? GridSort::GenericAscending : GridSort::GenericDescending);
    }
    // One flag serves all columns, so a click on another heading also takes the turned direction.
    // The first click sorts a date column ascending but another column descending.
    m_toggle = !m_toggle;
}

// Writes the report's runs in order, each with its own size, style and colour. It leaves m_current
// alone, so calling it directly does not change what Print or View/Edit take.
void frmMicroReport::FillResultMicro(qint64 stored)
{
    trap(frmmicroreport::kModule, QStringLiteral("FillResultMicro"), [&] {
        const MicroReport report = ComposeMicroReport(stored);
        lblClDetails->setText(report.clinicalDetails);
        txtReport->clear();
        for (const ReportRun& r : report.runs)
            AddFormattedText(txtReport, r.text, r.size, r.bold, r.italic, r.underline, r.colour);
    });
}

void frmMicroReport::cmdView_Click()
{
    // Covers both no chosen sample, where m_current is 0, and a number that would come out as zero
    // or less once the offset is taken off.
    if (m_current <= frmmicroreport::offset())
        return;
    callOpener(MicroReportSideScreens::editMicro, m_current - frmmicroreport::offset());
}

void frmMicroReport::PrintThis()
{
    resetInactivity();
    // The sample whose report is shown; before any is shown, the first listed.
    const qint64 stored = m_current != 0 ? m_current : storedOfRow(qMax(1, grdSID->row()));
    // Zero means the list has only its blank row, so there is nothing to queue.
    if (stored == 0)
        return;
    trap(frmmicroreport::kModule, QStringLiteral("PrintThis"), [&] {
        QueueMicroReportPrint(stored, PatWard, PatClinician, PatGP, UserName);
    });
}

} // namespace qv

#include "moc_frmMicroReport.cpp"
