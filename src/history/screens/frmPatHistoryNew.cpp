/*
 * Searches for patients in earlier samples (Historic) or in the download feed and acts on the rows
 * found. The controls are gathered by criteria, RunSearch does the search, and LocalFillG copies
 * the outcome into the grid and into m_historic or m_download; each result row carries its index
 * into that list, which the click and copy handlers use to get back to the record. A click can
 * open a department's report or change a chart number. SearchFromEntry runs the same screen for an
 * entry screen, which may then take a row's details through bcopy_Click.
 */
#include "history/screens/frmPatHistoryNew.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/core/Globals.h"
#include "frame/core/UserStore.h"
#include "frame/core/basDates.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/Openers.h"
#include "frame/widgets/Pickers.h"
#include "frame/widgets/UpDownBuddy.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "history/SearchDoors.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

using namespace history;

namespace {

namespace frmpathistorynew {
const QString kModule = QStringLiteral("frmPatHistoryNew");
} // namespace frmpathistorynew
const QColor kMarkRed(255, 0, 0); // the stored colour 255

// Historic grid columns.
enum HistCol { HcSampleDate = 12, HcRun = 13, HcAandE = 14, HcChart = 15, HcName = 16, HcDoB = 17, HcAge = 18,
               // Columns 0 to 11 are the department marks, so the details start at 12. The order
               // must match the heading text in LoadHeading and the cells built in LocalFillG, as
               // a cell is placed by its position there.
               HcSex = 19, HcAddr0 = 20, HcAddr1 = 21, HcWard = 22, HcClinician = 23, HcGP = 24, HcHospital = 25,
               HcSamp = 26, HcYear = 27, HistColCount = 28 };

// A function that runs on every release of a mouse button or key over a control.
class ReleaseHook : public QObject {
public:
    // The hook is a child of the control it watches, so it is deleted with it. It sees events sent
    // to that control itself, not to the control's children.
    ReleaseHook(QObject* target, QEvent::Type type, std::function<void()> fn)
        : QObject(target), m_type(type), m_fn(std::move(fn))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == m_type)
            m_fn();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_fn;
};

} // namespace

frmPatHistoryNew::frmPatHistoryNew(QWidget* parent) : Screen(parent)
{
    setObjectName(frmpathistorynew::kModule);
    setWindowTitle(QStringLiteral("Quorvane - Search"));

    fraFor = named(new QGroupBox(QStringLiteral("Search For")), QStringLiteral("fraFor"));
    auto* forLayout = new QVBoxLayout(fraFor);
    const char* forCaptions[] = {"Name", "Chart", "D.o.B.", "Name+DoB"};
    for (int i = 0; i < 4; ++i) {
        oFor[size_t(i)] = named(new QRadioButton(QString::fromLatin1(forCaptions[i])), QStringLiteral("oFor_%1").arg(i));
        forLayout->addWidget(oFor[size_t(i)]);
    }
    oFor[0]->setChecked(true);
    chkSoundex = named(new QCheckBox(QStringLiteral("Use Soundex")), QStringLiteral("chkSoundex"));
    forLayout->addWidget(chkSoundex);

    fraSearch = named(new QGroupBox(QStringLiteral("How")), QStringLiteral("fraSearch"));
    auto* howLayout = new QVBoxLayout(fraSearch);
    optExact = named(new QRadioButton(QStringLiteral("Exact Match")), QStringLiteral("optExact"));
    optLeading = named(new QRadioButton(QStringLiteral("Leading Characters")), QStringLiteral("optLeading"));
    optTrailing = named(new QRadioButton(QStringLiteral("Trailing Characters")), QStringLiteral("optTrailing"));
    for (QRadioButton* r : {optExact, optLeading, optTrailing})
        howLayout->addWidget(r);
    optLeading->setChecked(true);

    fraRecords = named(new QGroupBox(QStringLiteral("Records")), QStringLiteral("fraRecords"));
    auto* recLayout = new QHBoxLayout(fraRecords);
    txtRecords = named(new QLineEdit(QStringLiteral("20")), QStringLiteral("txtRecords"));
    udRecords = named(new QSpinBox, QStringLiteral("udRecords"));
    udRecords->setRange(0, 9999);
    udRecords->setSingleStep(10);
    udRecords->setValue(20);
    udRecords->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    udRecords->setMaximumWidth(22);
    recLayout->addWidget(txtRecords);
    recLayout->addWidget(udRecords);

    fraSource = named(new QGroupBox(QStringLiteral("Search")), QStringLiteral("fraSource"));
    auto* srcLayout = new QVBoxLayout(fraSource);
    oHD[1] = named(new QRadioButton(QStringLiteral("Historic")), QStringLiteral("oHD_1"));
    oHD[0] = named(new QRadioButton(QStringLiteral("Download")), QStringLiteral("oHD_0"));
    srcLayout->addWidget(oHD[1]);
    srcLayout->addWidget(oHD[0]);
    oHD[1]->setChecked(true);

    chkType = named(new QCheckBox(QStringLiteral("As You Type")), QStringLiteral("chkType"));
    chkOtherHosps = named(new QCheckBox(QStringLiteral("Other Hospitals")), QStringLiteral("chkOtherHosps"));
    txtName = named(new QLineEdit, QStringLiteral("txtName"));
    txtName->setMaxLength(SearchTextWidth);
    bsearch = named(new QPushButton(QStringLiteral("&Search")), QStringLiteral("bsearch"));
    bsearch->setDefault(true);
    bcopy = named(new QPushButton(QStringLiteral("Copy to &Edit")), QStringLiteral("bcopy"));
    bcopy->setEnabled(false);
    bcopy->setAutoDefault(false);
    bCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("bCancel"));
    bCancel->setAutoDefault(false);
    setCancelButton(bCancel);
    lNoPrevious = named(new QLabel(QStringLiteral("No Previous Details")), QStringLiteral("lNoPrevious"));
    lNoPrevious->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lNoPrevious->hide();

    g = named(new FlexGrid, QStringLiteral("g"));
    g->setFixedCols(0); // the department cells are clicked
    g->setRows(2);
    // Given this screen as parent and left out of the layouts, because placeDoB sets its position
    // over the grid.
    txtDoB = named(new QLineEdit(QStringLiteral("Date of Birth"), this), QStringLiteral("txtDoB"));
    txtDoB->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(fraFor);
    top->addWidget(fraSearch);
    top->addWidget(fraRecords);
    top->addWidget(fraSource);
    auto* options = new QVBoxLayout;
    options->addWidget(chkType);
    options->addWidget(chkOtherHosps);
    options->addStretch();
    top->addLayout(options);
    top->addStretch();
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(txtName, 1);
    nameRow->addWidget(bsearch);
    nameRow->addWidget(lNoPrevious);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(bcopy);
    bottom->addWidget(bCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(nameRow);
    main->addWidget(g, 1);
    main->addLayout(bottom);
    resize(1100, 600);

    // Qt emits clicked for a user's click or for click(), not for setChecked. Code that switches
    // one of these buttons itself must call oFor_Click or oHD_Click when it needs their effects,
    // as SearchFromEntry does.
    for (int i = 0; i < 4; ++i)
        connect(oFor[size_t(i)], &QRadioButton::clicked, this, [this, i] { oFor_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(oHD[size_t(i)], &QRadioButton::clicked, this, [this, i] { oHD_Click(i); });
    connect(chkSoundex, &QCheckBox::clicked, this, [this] { chkSoundex_Click(); });
    connect(udRecords, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int v) { txtRecords->setText(QString::number(v)); });
    ArrowsStepFromTyped(udRecords, txtRecords);
    // Searching on the release, not on each value change, means that an arrow held down steps many
    // times but searches once.
    new ReleaseHook(udRecords, QEvent::MouseButtonRelease, [this] { udRecords_MouseUp(); });
    new ReleaseHook(txtName, QEvent::KeyRelease, [this] { txtName_KeyUp(); });
    connect(bsearch, &QPushButton::clicked, this, [this] { FillG(); });
    connect(bcopy, &QPushButton::clicked, this, [this] { bcopy_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
    connect(g, &FlexGrid::clicked, this, [this] { g_Click(); });

    // Load.
    LoadHeading(oHD[0]->isChecked() ? 0 : 1);
}

bool frmPatHistoryNew::historic() const
{
    return oHD[1]->isChecked();
}

void frmPatHistoryNew::Form_Activate()
{
    // Later activations leave the focus where it is, until Form_Unload resets the flag. oHD_Click
    // reads the same flag, so that a change of source before the first activation does not search.
    if (m_activated)
        return;
    trap(frmpathistorynew::kModule, QStringLiteral("Form_Activate"), [&] {
        Set_Font(this, FONT());
        m_activated = true;
        txtName->setFocus();
    });
}

void frmPatHistoryNew::Form_Unload()
{
    m_activated = false;
}

void frmPatHistoryNew::resizeEvent(QResizeEvent* e)
{
    Screen::resizeEvent(e);
    placeDoB();
}

// ------------------------------------------------------------------ layout

void frmPatHistoryNew::LoadHeading(int index)
{
    trap(frmpathistorynew::kModule, QStringLiteral("LoadHeading"), [&] {
        for (int c = 0; c < qMin(9, g->cols()); ++c)
            g->setColWidth(c, 250);
        if (index == 0) {
            g->setCols(9);
            g->setFormatString(QStringLiteral("<Chart           |<Name                              |<D.o.B.          ") +
                               QStringLiteral("|<Sex|<Address                     |<                    ") +
                               QStringLiteral("|<Ward                      |<Clinician                    |<Hospital         "));
        } else {
            g->setFormatString(
                QStringLiteral("B|H|C|E|I|G|X|R|M|S|HI|CY|<Sample Date |<Run #      |<A + E           |<Chart           |") +
                QStringLiteral("<Name                                  |<D.o.B.           |<Age      |^Sex|") +
                QStringLiteral("<Address        |<  |<Ward                      |<Clinician                    |<GP                |<Hospital   |Samp|"));
            g->setColWidth(HcSamp, 0);
            g->setColWidth(HcYear, 0);
            // A department that is switched off keeps its column at zero width, so that column
            // numbers still match the indexes into marks. DeptBio, DeptHaem and DeptCoag have no
            // switch here. The widths are set after the heading text, so that nothing done for the
            // heading can widen these columns again.
            const std::pair<int, bool> switched[] = {
                {DeptExt, DEPTEXT()},     {DeptQuillon, DEPTQUILLON()}, {DeptMicro, DEPTMICRO()},
                {DeptSemen, DEPTSEMEN()}, {DeptHisto, DEPTHISTO()},     {DeptCyto, DEPTCYTO()},
                {DeptBga, DEPTBGA()},     {DeptEnd, DEPTEND()},         {DeptImm, DEPTIMM()}};
            for (const auto& [col, on] : switched)
                if (!on)
                    g->setColWidth(col, 0);
        }
        placeDoB();
    });
}

// The date of birth of a name and date of birth search lies over the grid's
// date of birth heading.
void frmPatHistoryNew::placeDoB()
{
    // The birth date heading is column 17 in the historic layout and column 2 in the download
    // layout. A grid with fewer columns leaves the box where it is.
    const int col = historic() ? HcDoB : 2;
    if (col >= g->cols())
        return;
    const QRect cell = g->cellRect(0, col);
    const QPoint at = g->mapTo(this, cell.topLeft());
    txtDoB->setGeometry(at.x(), at.y(), qMax(cell.width(), 60), txtDoB->sizeHint().height());
    txtDoB->raise();
}

void frmPatHistoryNew::emptyGrid()
{
    // One blank data row stays under the heading. Its row data is cleared together with the lists,
    // since the index it held no longer names a record.
    g->setRows(2);
    for (int c = 0; c < g->cols(); ++c) {
        g->setTextMatrix(1, c, QString());
        g->setCellBackColor(1, c, QColor());
    }
    g->setRowData(1, QVariant());
    m_historic.clear();
    m_download.clear();
}

// ------------------------------------------------------------------ options

void frmPatHistoryNew::oHD_Click(int index)
{
    trap(frmpathistorynew::kModule, QStringLiteral("oHD_Click"), [&] {
        // The old rows go before the headings change, because the two layouts order their columns
        // differently. The matching button must already be checked, as placeDoB and FillG read the
        // source from the button and not from index.
        emptyGrid();
        LoadHeading(index);
        if (m_activated)
            FillG();
    });
}

void frmPatHistoryNew::oFor_Click(int index)
{
    trap(frmpathistorynew::kModule, QStringLiteral("oFor_Click"), [&] {
        switch (index) {
        case 0:
            optLeading->setChecked(true);
            chkSoundex->setEnabled(true);
            txtDoB->hide();
            break;
        case 1:
        case 2:
            // Chart and birth date searches start as exact ones without Soundex. Clearing the box
            // by code does not run chkSoundex_Click, so the match frame that Soundex hides is
            // shown again here.
            optExact->setChecked(true);
            chkSoundex->setChecked(false);
            chkSoundex->setEnabled(false);
            fraSearch->show();
            txtDoB->hide();
            break;
        case 3: {
            optLeading->setChecked(true);
            chkSoundex->setEnabled(true);
            frmGetDoB dialog;
            dialog.showModal();
            // Read before unload, while the dialog's controls still hold the answer. The window is
            // in years, and 0 stands for a search that is not fuzzy.
            txtDoB->setText(dialog.txtDoB->text());
            m_dobWindow = dialog.optFuzzy->isChecked() ? dialog.tolerance() : 0;
            dialog.unload();
            // Without a valid date the choice falls back to Name. The return skips the clearing
            // below, so the grid and the search text stay as they were.
            if (!IsDate(txtDoB->text())) {
                oFor[0]->setChecked(true);
                txtDoB->hide();
                return;
            }
            placeDoB();
            txtDoB->show();
            if (isVisible())
                txtName->setFocus();
            break;
        }
        default:
            return;
        }
        emptyGrid();
        txtName->clear();
    });
}

void frmPatHistoryNew::chkSoundex_Click()
{
    trap(frmpathistorynew::kModule, QStringLiteral("chkSoundex_Click"), [&] {
        fraSearch->setVisible(!chkSoundex->isChecked());
        FillG();
    });
}

void frmPatHistoryNew::txtName_KeyUp()
{
    trap(frmpathistorynew::kModule, QStringLiteral("txtName_KeyUp"), [&] {
        // Applies to the two name searches and from the fourth character on, blanks at the ends
        // not counted: three letters do nothing, a fourth starts a search. Any key release counts,
        // so a cursor key searches again with the same text.
        if (chkType->isChecked() && (oFor[0]->isChecked() || oFor[3]->isChecked()) &&
            txtName->text().trimmed().size() > 3)
            FillG();
    });
}

void frmPatHistoryNew::udRecords_MouseUp()
{
    trap(frmpathistorynew::kModule, QStringLiteral("udRecords_MouseUp"), [&] {
        // Reaching the top of the range puts the count back to 20. The box's signal is blocked for
        // this, so the text is set by hand to keep the two in step.
        if (txtRecords->text() == QLatin1String("9999")) {
            const QSignalBlocker block(udRecords);
            udRecords->setValue(20);
            txtRecords->setText(QStringLiteral("20"));
        }
        if (!txtName->text().trimmed().isEmpty())
            FillG();
    });
}

// ------------------------------------------------------------------ search

SearchCriteria frmPatHistoryNew::criteria() const
{
    SearchCriteria c;
    c.source = historic() ? SearchSource::Historic : SearchSource::Download;
    // The button index is cast straight to SearchFor, so the order of the captions Name, Chart,
    // D.o.B. and Name+DoB in the constructor must be the order of that enum.
    for (int i = 0; i < 4; ++i)
        if (oFor[size_t(i)]->isChecked())
            c.searchFor = SearchFor(i);
    c.soundex = chkSoundex->isChecked();
    c.how = optExact->isChecked() ? NameMatch::Exact : optTrailing->isChecked() ? NameMatch::Trailing : NameMatch::Leading;
    c.text = txtName->text();
    c.dob = txtDoB->text();
    c.dobWindowYears = m_dobWindow;
    c.records = txtRecords->text();
    c.otherSites = chkOtherHosps->isChecked();
    return c;
}

void frmPatHistoryNew::FillG()
{
    trap(frmpathistorynew::kModule, QStringLiteral("FillG"), [&] {
        lNoPrevious->hide();
        if (txtName->text().trimmed().isEmpty()) {
            iMsg(QStringLiteral("No criteria entered!"), vbOKOnly, QStringLiteral("Quorvane"));
            return;
        }
        // The converted date is written back into txtName, because criteria reads the search text
        // from there.
        if (oFor[2]->isChecked()) {
            txtName->setText(Convert62Date(txtName->text().trimmed(), 2));
            if (!IsDate(txtName->text())) {
                iMsg(QStringLiteral("Please provide valid date of birth"), vbOKOnly + vbInformation,
                     QStringLiteral("Quorvane"));
                return;
            }
        }
        ClearFGrid(g);
        m_historic.clear();
        m_download.clear();
        LocalFillG();
        const int dataRows = g->rows() - g->fixedRows();
        // The results sit below a blank row, which is dropped once there are any: 20 found make 21
        // data rows, then 20. With none, the blank row stays and the grid keeps a data row.
        if (dataRows > 1) {
            g->removeItem(1);
            selectRow(1, historic() ? 11 : 0);
        }
        if (FromEdit)
            bcopy->setEnabled(!mDemoVal);
        g->setVisible(true);
    });
}

void frmPatHistoryNew::LocalFillG()
{
    const SearchOutcome out = RunSearch(criteria());
    // A refusal returns before NoPreviousDetails is set. SearchFromEntry has set it to true
    // beforehand, so there a refused search counts as nothing found.
    if (!out.refusal.isEmpty()) {
        iMsg(out.refusal, out.refusal == InvalidCriteriaMessage ? vbOKOnly : vbOKOnly + vbExclamation,
             out.refusalTitle);
        return;
    }
    g->setVisible(false);
    for (int i = 0; i < out.download.size(); ++i) {
        const DownloadRow& d = out.download[i];
        g->addItem(QStringList{d.chart, d.name, d.dob, d.sex, d.addr0, d.addr1, d.ward, d.clinician, d.siteName});
        // The index, not the row number, ties the row to its record: the first result goes in at
        // row 2 with index 0, and still has index 0 when FillG drops the blank row and it moves up
        // to row 1.
        g->setRowData(g->rows() - 1, i);
    }
    for (int i = 0; i < out.historic.size(); ++i) {
        const HistoricRow& h = out.historic[i];
        QStringList cells;
        for (int c = 0; c < 12; ++c)
            cells << QString();
        cells << h.sampleDate << h.runNumber << h.aandE << h.chart << h.name << h.dob << h.age << h.sex << h.addr0
              << h.addr1 << h.ward << h.clinician << h.gp << h.siteName << h.samp << h.year;
        g->addItem(cells);
        const int r = g->rows() - 1;
        g->setRowData(r, i);
        for (int c = 0; c < DepartmentCount; ++c) {
            const DepartmentMark& m = h.marks[size_t(c)];
            if (m.red)
                g->setCellBackColor(r, c, kMarkRed);
            if (m.comment)
                g->setTextMatrix(r, c, QStringLiteral("C"));
            g->setCellData(r, c, m.marked());
        }
    }
    m_historic = out.historic;
    m_download = out.download;
    NoPreviousDetails = out.noPreviousDetails;
    if (!out.failedSites.isEmpty())
        iMsg(QStringLiteral("The search could not be completed on %1. The other sites were searched.")
                 .arg(out.failedSites.join(QStringLiteral(", "))),
             vbOKOnly + vbExclamation, QStringLiteral("Quorvane"));
    if (NoPreviousDetails)
        lNoPrevious->show();
}

void frmPatHistoryNew::selectRow(int row, int firstCol)
{
    g->setRow(row);
    g->setCol(firstCol);
    g->setColSel(g->cols() - 1);
    g->setHighlight(true);
}

// Null for the heading, for the blank row and while the Download source is chosen. The pointer is
// into m_historic and holds until the next search or emptyGrid clears that list.
const HistoricRow* frmPatHistoryNew::historicRow(int gridRow) const
{
    if (!historic() || gridRow < g->fixedRows() || gridRow >= g->rows())
        return nullptr;
    const QVariant v = g->rowData(gridRow);
    if (!v.isValid() || v.toInt() < 0 || v.toInt() >= m_historic.size())
        return nullptr;
    return &m_historic[v.toInt()];
}

const DownloadRow* frmPatHistoryNew::downloadRow(int gridRow) const
{
    if (historic() || gridRow < g->fixedRows() || gridRow >= g->rows())
        return nullptr;
    const QVariant v = g->rowData(gridRow);
    if (!v.isValid() || v.toInt() < 0 || v.toInt() >= m_download.size())
        return nullptr;
    return &m_download[v.toInt()];
}

// ------------------------------------------------------------------ row actions

void frmPatHistoryNew::g_Click()
{
    trap(frmpathistorynew::kModule, QStringLiteral("g_Click"), [&] {
        const int r = g->row(), col = g->col();
        if (r < g->fixedRows())
            return;
        if (const DownloadRow* d = downloadRow(r)) {
            if (col > 1 && FromEdit) {
                selectRow(r, 0);
                // Copying feed details over validated demographics is refused
                // as it is for earlier samples.
                bcopy->setEnabled(!mDemoVal);
            } else if (col == 0) {
                changeChart(d->site, d->chart, d->name, d->dob);
            }
            return;
        }
        const HistoricRow* h = historicRow(r);
        if (!h)
            return;
        // Tested before the range below, which would otherwise take column 15 as a plain row
        // selection.
        if (col == HcChart) {
            changeChart(h->site, h->storedChart, h->name, h->dob);
        } else if (col >= HcSampleDate) {
            selectRow(r, HcSampleDate);
            if (FromEdit)
                bcopy->setEnabled(!mDemoVal);
        } else {
            // The click was meant for a department, not for a patient to copy; a click on a detail
            // column or a new search can enable copying again. An unmarked cell opens nothing.
            bcopy->setEnabled(false);
            if (h->marks[size_t(col)].marked())
                openDepartment(*h, col);
        }
    });
}

// The department decides what the opened screen is given: the run number for the results and
// DeptQuillon screens, but just the patient for the micro and semen reports, which are therefore
// not tied to the clicked sample.
void frmPatHistoryNew::openDepartment(const HistoricRow& row, int col)
{
    const SearchPatient patient{row.storedChart, row.name, row.dob, row.sex};
    switch (col) {
    case DeptBio:
    case DeptHaem:
    case DeptCoag:
    case DeptEnd:
    case DeptImm:
    case DeptBga:
        callOpener(SearchDoors::viewResults, row.runNumber, patient, row.siteName);
        break;
    case DeptExt:
        callOpener(SearchDoors::fullExt, patient, row.site);
        break;
    case DeptQuillon:
        callOpener(SearchDoors::viewQuillon, row.runNumber);
        break;
    case DeptMicro:
        if (UserMemberOf.compare(QLatin1String("HistoLookUp"), Qt::CaseInsensitive) == 0) {
            iMsg(QStringLiteral("You are not allowed to view micro results"), vbOKOnly, QStringLiteral("Quorvane"));
            return;
        }
        callOpener(SearchDoors::microReport, patient);
        break;
    case DeptSemen:
        callOpener(SearchDoors::semenReport, patient);
        break;
    case DeptHisto:
    case DeptCyto:
        if (Val(row.runNumber) == 0)
            return;
        callOpener(SearchDoors::hiCyReport, QString(col == DeptHisto ? QStringLiteral("H") : QStringLiteral("C")),
                   row.samp, row.year, row.runNumber, patient);
        break;
    default:
        break;
    }
}

// Runs as a chain of steps that can each end it: a chart, a name and a valid birth date, the right
// to change, the confirmation, the new number and the password. The write comes after the last of
// them, so leaving at an earlier step changes nothing. The name and birth date pick the samples,
// so one change can reach more than the clicked row.
void frmPatHistoryNew::changeChart(int site, const QString& storedChart, const QString& name, const QString& dob)
{
    if (storedChart.trimmed().isEmpty() || name.trimmed().isEmpty() || !IsDate(dob))
        return;
    // The chart number belongs to the patient administration: staff who may
    // only look at results may not change it.
    if (!MayChangeChart(UserMemberOf)) {
        iMsg(QStringLiteral("You are not allowed to change the Chart Number"), vbOKOnly + vbExclamation,
             QStringLiteral("Quorvane"));
        return;
    }
    const QDate day = CDate(dob).date();
    const int samples = ChartSampleCount(site, name, day);
    const QString question = QStringLiteral("Do you want to change the Chart Number?\n\n"
                                            "%1 sample(s) of %2, born %3, will take the new number.")
                                 .arg(samples)
                                 .arg(name, dob);
    if (iMsg(question, vbYesNo + vbQuestion, QStringLiteral("Quorvane")) != vbYes)
        return;
    const std::optional<QString> chart = iBOXOrCancel(QStringLiteral("New Chart Number"), QStringLiteral("Quorvane"),
                                                      storedChart);
    if (!chart || chart->trimmed().isEmpty())
        return;
    const std::optional<QString> password =
        iBOXOrCancel(QStringLiteral("Enter your password to change the Chart Number"), QStringLiteral("Quorvane"),
                     QString(), true);
    if (!password)
        return;
    if (!VerifyUserPassword(*password)) {
        iMsg(QStringLiteral("Invalid Password"), vbOKOnly + vbExclamation, QStringLiteral("Quorvane"));
        return;
    }
    // The patient renamed or removed at another workstation since the search:
    // no sample took the number, which must not look done.
    int changed = 0;
    if (!writeOrTell(frmpathistorynew::kModule, QStringLiteral("g_Click"), QStringLiteral("Change Chart Number"),
                     [&] { changed = ChangeChart(site, name, day, *chart); }))
        return;
    if (changed == 0)
        iMsg(QStringLiteral("The Chart Number was not changed: no sample of %1, born %2, is stored now.").arg(name, dob),
             vbOKOnly + vbExclamation, QStringLiteral("Quorvane"));
    // Keep this last. The strings passed in by g_Click belong to records in m_historic or
    // m_download, and FillG clears both lists.
    FillG();
}

// ------------------------------------------------------------------ copy

void frmPatHistoryNew::bcopy_Click()
{
    trap(frmpathistorynew::kModule, QStringLiteral("bcopy_Click"), [&] {
        if (!EditScreen || mDemoVal)
            return;
        // At least one of the two lookups gives null, as each serves its own source; on the blank
        // row both do, and nothing is copied.
        CopiedPatient p;
        if (const HistoricRow* h = historicRow(g->row()))
            p = CopyFromHistoric(*h);
        else if (const DownloadRow* d = downloadRow(g->row()))
            p = CopyFromDownload(*d);
        else
            return;
        const PatientControls e = EditScreen->patientControls();
        // A box that the entry screen hands over as null is skipped, so a screen need not have
        // them all.
        auto put = [](QLineEdit* box, const QString& text) {
            if (box)
                box->setText(text);
        };
        auto putCombo = [](QComboBox* box, const std::optional<QString>& text) {
            if (box && text)
                box->setCurrentText(*text);
        };
        // A detail that the copied record does not give leaves the entry screen's own value alone.
        // Name, birth date and address are not optional and replace what is there, even with
        // blanks.
        if (p.aandE)
            put(e.txtAandE, *p.aandE);
        if (p.chart)
            put(e.txtChart, *p.chart);
        put(e.txtName, p.name);
        put(e.txtDoB, p.dob);
        // The age comes after the birth date because it is worked out from the box just filled,
        // and as of the run date rather than today.
        if (e.txtAge && e.txtDoB && e.dtRunDate)
            e.txtAge->setText(CalcAge(e.txtDoB->text(), Format(e.dtRunDate->date(), QStringLiteral("dd/mm/yyyy"))));
        if (p.sex)
            put(e.txtSex, *p.sex);
        put(e.taddress[0], p.addr0);
        put(e.taddress[1], p.addr1);
        putCombo(e.cmbWard, p.ward);
        putCombo(e.cmbGP, p.gp);
        putCombo(e.cmbClinician, p.clinician);
        EditScreen->patientDetailsCopied();
        unload();
    });
}

// ------------------------------------------------------------------ from an entry screen

bool frmPatHistoryNew::SearchFromEntry(PatientLookupScreen& caller, int searchFor, const QString& text,
                                       bool demoValidated)
{
    // The order matters. oFor_Click clears the name, so the text goes in after it, and the
    // caller's fields are set before the search because FillG reads two of them to enable copying.
    // searchFor is used as an index and has to be 0 to 3; 3 asks for the birth date in its dialog
    // first.
    auto& f = Screen::instance<frmPatHistoryNew>();
    f.oHD[1]->setChecked(true);
    f.oHD_Click(1);
    f.oFor[size_t(searchFor)]->setChecked(true);
    f.oFor_Click(searchFor);
    f.txtName->setText(text.trimmed());
    f.mDemoVal = demoValidated;
    f.FromEdit = true;
    // Not owned: the caller has to stay alive while this screen can still copy to it.
    f.EditScreen = &caller;
    // Starts as true, so that a search that ends early, refused or without text, is treated as
    // finding nothing.
    f.NoPreviousDetails = true;
    f.bsearch->click();
    // With nothing found the screen is not shown and the caller gets false. True says that earlier
    // details were found and shown, not that they were copied.
    if (f.NoPreviousDetails) {
        f.unload();
        return false;
    }
    f.showModal();
    return true;
}

} // namespace qv

#include "moc_frmPatHistoryNew.cpp"
