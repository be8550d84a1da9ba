/*
 * Shows the stored report of one histology or cytology case and queues reprints of it. Load_Report
 * reads the case into m_view and paints the labels, the validation state and the text from there.
 * A reprint works from that view and the department and year kept with it, and only if the view
 * says its text may be shown. The printer comes from a right click on Print or from the
 * workstation's settings, and the number of copies is checked against the stored option as it was
 * last read.
 */
#include "histology/screens/frmHiCyReport.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/core/Globals.h"
#include "frame/core/Settings.h"
#include "frame/widgets/basBoxes.h"
#include "histology/CasePrint.h"
#include "frame/widgets/ControlUtils.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

namespace frmhicyreport {
const QString kModule = QStringLiteral("frmHiCyReport");
} // namespace frmhicyreport

QLabel* label(const QString& name, const QString& text = {})
{
    return named(new QLabel(text), name);
}

} // namespace

frmHiCyReport::frmHiCyReport(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Histology/Cytology Report"));
    lblSampleID = label(QStringLiteral("lblSampleID"));
    lblChart = label(QStringLiteral("lblChart"));
    lblName = label(QStringLiteral("lblName"));
    lblDob = label(QStringLiteral("lblDob"));
    lblYear = label(QStringLiteral("lblYear"));
    lblClinician = label(QStringLiteral("lblClinician"));
    lblGp = label(QStringLiteral("lblGp"));
    lblAddress = label(QStringLiteral("lblAddress"));
    lblAge = label(QStringLiteral("lblAge"));
    lblSex = label(QStringLiteral("lblSex"));
    lblSampleDate = label(QStringLiteral("lblSampleDate"));
    lblRundate = label(QStringLiteral("lblRundate"));
    lblRecDate = label(QStringLiteral("lblRecDate"));
    lblNatureOfSpecimen = label(QStringLiteral("lblNatureOfSpecimen"));
    lblValDate = label(QStringLiteral("lblValDate"));
    lblValid = label(QStringLiteral("lblValid"), QStringLiteral("Validated"));
    lblNotValid = label(QStringLiteral("lblNotValid"), QStringLiteral("Not Valid"));
    // All three state labels start hidden; Load_Report decides which of them the case calls for.
    lblValid->hide();
    lblNotValid->hide();
    lblValDate->hide();
    txtReport = named(new QPlainTextEdit, QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    txtNoCopies = named(new QLineEdit(QStringLiteral("3")), QStringLiteral("txtNoCopies"));
    txtNoCopies->setMaximumWidth(30);
    udNoCopies_up = named(new QToolButton, QStringLiteral("udNoCopies_up"));
    udNoCopies_up->setArrowType(Qt::UpArrow);
    udNoCopies_down = named(new QToolButton, QStringLiteral("udNoCopies_down"));
    udNoCopies_down->setArrowType(Qt::DownArrow);
    cmdPrint = named(new QPushButton(QStringLiteral("Print")), QStringLiteral("cmdPrint"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    for (QPushButton* b : {cmdPrint, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);

    auto* grid = new QGridLayout;
    const std::initializer_list<std::pair<const char*, QLabel*>> fields = {
        {"Number", lblSampleID}, {"Year", lblYear},       {"Chart", lblChart},         {"Name", lblName},
        {"D.o.B.", lblDob},      {"Age", lblAge},         {"Sex", lblSex},             {"Address", lblAddress},
        {"Clinician", lblClinician}, {"GP", lblGp},       {"Sample Date", lblSampleDate}, {"Run Date", lblRundate},
        {"Received", lblRecDate}};
    int row = 0;
    for (const auto& [caption, l] : fields) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption)), row / 2, (row % 2) * 2);
        grid->addWidget(l, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    auto* state = new QHBoxLayout;
    for (QLabel* l : {lblValid, lblNotValid, lblValDate})
        state->addWidget(l);
    state->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("No Of Copies")));
    buttons->addWidget(txtNoCopies);
    buttons->addWidget(udNoCopies_up);
    buttons->addWidget(udNoCopies_down);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addWidget(lblNatureOfSpecimen);
    main->addLayout(state);
    main->addWidget(txtReport, 1);
    main->addLayout(buttons);
    resize(760, 620);

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    // The clicked signal reports only the left button, so the right press has to be caught through
    // the event filter.
    cmdPrint->installEventFilter(this);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(udNoCopies_up, &QToolButton::clicked, this, [this] { udNoCopies_Click(true); });
    connect(udNoCopies_down, &QToolButton::clicked, this, [this] { udNoCopies_Click(false); });
}

// The event type is tested before the cast, since only a mouse event may be read as QMouseEvent.
// Returning true keeps the right press from the button itself; everything else goes on to the base
// class.
bool frmHiCyReport::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == cmdPrint && e->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        cmdPrint_RightClick();
        return true;
    }
    return Screen::eventFilter(watched, e);
}

// Loads one case and repaints the screen for it. It has to run before a print, because the number,
// year, department and view that cmdPrint_Click queues are all set here.
void frmHiCyReport::Load_Report(const QString& Dept, const QString& sampleID, const QString& year)
{
    trap(frmhicyreport::kModule, QStringLiteral("Load_Report"), [&] {
        SampleID = sampleID;
        m_year = year;
        // Emptied before the read, so that a read that throws cannot leave the previous case's
        // report behind to be reprinted under the new number.
        m_view = ReportView();
        lblYear->setText(year);
        // Kept as the value a later print expects to find stored; it is not put into the copies
        // box.
        m_copiesRead = GetOptionSetting(QStringLiteral("HistologyCopies"), QString());
        // Spaces and case are ignored: " c " selects cytology, while "H" or an empty text selects
        // histology.
        m_dept = Dept.trimmed().compare(QLatin1String("C"), Qt::CaseInsensitive) == 0 ? CaseDept::Cytology
                                                                                       : CaseDept::Histology;
        // toLongLong gives 0 for a sample ID that is not a number, so such text looks for case 0
        // and raises no error here.
        m_view = LoadReportView(m_dept, sampleID.trimmed().toLongLong(), year, UserMemberOf);
        const ReportView& v = m_view;
        // The state is reset and Print set before the test for a found case, so a case that is not
        // found shows no validation mark from the one before.
        lblValid->hide();
        lblNotValid->hide();
        lblValDate->hide();
        cmdPrint->setEnabled(v.shown);
        txtReport->setReadOnly(true);
        if (!v.found)
            return;
        lblClinician->setText(v.Clinician);
        lblGp->setText(v.GP);
        lblAddress->setText(v.Address);
        lblAge->setText(v.Age);
        lblSex->setText(v.Sex);
        lblSampleDate->setText(v.SampleDate);
        lblRundate->setText(v.RunDate);
        lblRecDate->setText(v.RecDate);
        lblNatureOfSpecimen->setText(v.nature);
        txtReport->setPlainText(v.report);
        if (!v.validDate.isEmpty()) {
            lblValDate->setText(v.validDate);
            // The date text is set for both departments but shown for histology only.
            lblValDate->setVisible(m_dept == CaseDept::Histology);
        }
        if (v.validated) {
            // The name from the view replaces the label's initial caption "Validated".
            lblValid->setText(v.validatedBy);
            lblValid->show();
        } else {
            lblNotValid->show();
        }
    });
}

void frmHiCyReport::udNoCopies_Click(bool up)
{
    txtNoCopies->setText(StepCopies(txtNoCopies->text(), up));
}

// Lets the user force a printer for this screen. The chooser is given this screen while it is open
// modally, and the choice is read from m_printer afterwards.
void frmHiCyReport::cmdPrint_RightClick()
{
    trap(frmhicyreport::kModule, QStringLiteral("cmdPrint_MouseDown"), [&] {
        auto& chooser = Screen::instance<frmForcePrinter>();
        chooser.f = this;
        chooser.showModal();
        // The chooser may have been unloaded while it was closing, in which case the reference is
        // dead. Its pointer back to this screen is cleared only if it still exists.
        if (Screen::isLoaded<frmForcePrinter>())
            chooser.f = nullptr;
        // An empty name stands for no forced printer, so the chooser's automatic entry is turned
        // into that.
        if (m_printer == QLatin1String("Automatic Selection"))
            m_printer.clear();
    });
}

void frmHiCyReport::cmdPrint_Click()
{
    trap(frmhicyreport::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        // Only a report whose text is shown is reprinted from here.
        if (!m_view.shown)
            return;
        // An unusable number of copies ends the print with a message before anything is queued;
        // the text stays in the box to be corrected.
        const std::optional<int> copies = CopiesFromText(txtNoCopies->text());
        if (!copies) {
            iMsg(BadCopiesMessage, vbExclamation);
            return;
        }
        // The workstation's stored histology printer takes precedence.
        const QString stored = GetSetting(QStringLiteral("Histology"), QStringLiteral("Printer"), QString());
        // A stored printer replaces one picked by right click, and does so for cytology reports
        // too. If the setting is empty or automatic, the picked printer stands.
        if (!stored.isEmpty() && stored != QLatin1String("Automatic Selection"))
            m_printer = stored;
        try {
            QueueReportReprint(m_dept, SampleID.trimmed().toLongLong(), m_year, m_view.Clinician, m_view.GP,
                               m_printer, *copies, m_copiesRead);
            // The number just used becomes the expected one. Read as 3 and printed with 5, the
            // next print expects 5; without this line it would still expect 3 and be refused over
            // this screen's own change.
            m_copiesRead = QString::number(*copies);
        } catch (const db::ChangedElsewhere& e) {
            // Caught inside the trap, so that a number changed at another workstation gives this
            // explanation and not the general error handling. The user has to press Print again.
            iMsg(ChangedElsewhereText(QStringLiteral("number of copies"), {}, e.columns()), vbExclamation);
            // The number stored now is taken as read: a second Print writes knowingly.
            m_copiesRead = GetOptionSetting(QStringLiteral("HistologyCopies"), QString());
        }
    });
}

} // namespace qv

#include "moc_frmHiCyReport.cpp"
