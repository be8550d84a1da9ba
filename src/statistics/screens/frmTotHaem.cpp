/*
 * Counts haematology samples for one kind of source and shows them in a grid, with the
 * laboratory's totals in labels beside it. cmdRecalc_Click checks the period, then FilllTotal runs
 * the count, fills grid and labels and notes the period in m_counted, from which printout and
 * export take their dates. The buttons in o share their index with Kinds and
 * statistics::SourceKind. While none is checked kindIndex gives -1, and neither a count nor a
 * chart is made. Choosing another kind clears the figures, since they belong to the kind before,
 * and reloads the source list.
 */
#include "statistics/screens/frmTotHaem.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/FailedRead.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/modExportExcel.h"
#include "statistics/screens/StatisticsControls.h"
#include "statistics/screens/frmGraph.h"
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace frmtothaem {
const QString kModule = QStringLiteral("frmTotHaem");
// The position is cast to statistics::SourceKind, so the order must stay that of the enum.
// ClearTotals also uses these words as the heading of the first grid column.
const char* const Kinds[3] = {"Clinicians", "Wards", "G.P.s"};
} // namespace frmtothaem

frmTotHaem::frmTotHaem(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Totals for Haematology"));
    cmbHosp = named(new QComboBox, QStringLiteral("cmbHosp"));
    // The figures are cleared before the list is loaded, so those of the former kind are gone even
    // if reading the names fails.
    auto* kinds = statistics::sourceKinds(o, frmtothaem::Kinds, Qt::Vertical, this, [this] { ClearTotals(); Filllstsource(); });
    auto* between = new QGroupBox(QStringLiteral("Between Dates"));
    auto* bl = new QGridLayout(between);
    for (int i = 0; i < 7; ++i) {
        oBetween[i] = named(new QRadioButton(statistics::PresetCaption(i)), QStringLiteral("oBetween_%1").arg(i));
        // Seven presets go four to a row: preset 5 lands in row 1, column 1. Rows 2 and 3 are left
        // for the dates and the Start button.
        bl->addWidget(oBetween[i], i / 4, i % 4);
        connect(oBetween[i], &QRadioButton::clicked, this, [this, i] { oBetween_Click(i); });
    }
    calFrom = statistics::datePicker(QStringLiteral("calFrom"));
    calTo = statistics::datePicker(QStringLiteral("calTo"));
    cmdRecalc = named(new QPushButton(QStringLiteral("&Start")), QStringLiteral("cmdRecalc"));
    bl->addWidget(new QLabel(QStringLiteral("From")), 2, 0);
    bl->addWidget(calFrom, 2, 1);
    bl->addWidget(new QLabel(QStringLiteral("To")), 2, 2);
    bl->addWidget(calTo, 2, 3);
    bl->addWidget(cmdRecalc, 3, 3);
    for (QDateEdit* d : {calFrom, calTo})
        connect(d, &QDateEdit::editingFinished, this, [this] { cmdRecalc->show(); });
    lstSource = named(new QListWidget, QStringLiteral("lstSource"));
    grdHaem = named(new FlexGrid, QStringLiteral("grdHaem"));
    grdHaem->setCols(2);
    grdHaem->setFixedCols(0);
    grdHaem->setColAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    grdHaem->setColAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
    grdHaem->setColWidth(0, 4000);
    grdHaem->setColWidth(1, 1200);
    cmdPrint = named(new QPushButton(QStringLiteral("&Print")), QStringLiteral("cmdPrint"));
    cmdGraph = named(new QPushButton(QStringLiteral("&Graph")), QStringLiteral("cmdGraph"));
    cmdXL = named(new QPushButton(QStringLiteral("Export to Excel")), QStringLiteral("cmdXL"));
    cmdCancel = named(new QPushButton(QStringLiteral("Exit")), QStringLiteral("cmdCancel"));
    // In a dialog Qt lets Enter press an auto-default button; with that off, ending a date with
    // Enter starts nothing.
    for (QPushButton* b : {cmdRecalc, cmdPrint, cmdGraph, cmdXL, cmdCancel})
        b->setAutoDefault(false);
    setCancelButton(cmdCancel);
    // Sets the four pointers that the layouts below put in place, so it cannot move under them.
    statistics::progressPanel(fraProgress, pbProgress, lblProgress, lblExcelInfo);
    auto* totals = new QFormLayout;
    // Makes one captioned value box, adds it to the form and returns it for its member. The rows
    // of the form follow the order of the calls.
    auto total = [&](const char* caption, const char* name) {
        auto* l = AsValueBox(named(new QLabel, QLatin1String(name)));
        l->setMinimumWidth(60);
        totals->addRow(QLatin1String(caption), l);
        return l;
    };
    lblFbc = total("FBC", "lblFbc");
    lblRetics = total("Retics", "lblRetics");
    lblEsr = total("ESR", "lblEsr");
    lblMonospot = total("Monospot", "lblMonospot");
    lblMalaria = total("Malaria", "lblMalaria");
    lblSickle = total("Sickle", "lblSickle");
    lblAsot = total("Asot", "lblAsot");
    lblRa = total("Ra", "lblRa");
    lblFilm = total("Film", "lblFilm");
    lblTot = total("Total", "lblTot");

    auto* left = new QVBoxLayout;
    left->addWidget(cmbHosp);
    left->addWidget(kinds);
    left->addWidget(between);
    left->addWidget(lstSource, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(grdHaem, 1);
    middle->addLayout(totals);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    for (QPushButton* b : {cmdGraph, cmdXL, cmdPrint, cmdCancel})
        buttons->addWidget(b);
    auto* right = new QVBoxLayout;
    right->addLayout(middle, 1);
    right->addWidget(fraProgress);
    right->addLayout(buttons);
    auto* h = new QHBoxLayout(this);
    h->addLayout(left);
    h->addLayout(right, 1);
    resize(1100, 640);

    // activated comes only from a choice by the user, not from setCurrentIndex in FillHosp; that
    // is why the constructor loads the source list itself.
    connect(cmbHosp, &QComboBox::activated, this, [this] {
        if (kindIndex() >= 0)
            Filllstsource();
        cmdRecalc->show();
    });
    connect(cmdRecalc, &QPushButton::clicked, this, [this] { cmdRecalc_Click(); });
    connect(cmdGraph, &QPushButton::clicked, this, [this] { cmdGraph_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdXL, &QPushButton::clicked, this, [this] { cmdXL_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    ClearTotals();
    // The hospitals have to be in the combo before Filllstsource, which asks for the sources of
    // the hospital shown there.
    FillHosp();
    Filllstsource();
    Set_Font(this, FONT());
}

int frmTotHaem::kindIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (o[i]->isChecked())
            return i;
    // Callers cast the result to an enum or use it as an array index, so each must turn -1 away
    // first.
    return -1;
}

void frmTotHaem::ClearTotals()
{
    // Leaves the heading and one blank row. cmdGraph_Click recognises an empty grid by that blank
    // row.
    grdHaem->setRows(2);
    grdHaem->setTextMatrix(1, 0, QString());
    grdHaem->setTextMatrix(1, 1, QString());
    for (QLabel* l : {lblFbc, lblRetics, lblEsr, lblMonospot, lblMalaria, lblSickle, lblAsot, lblRa, lblFilm, lblTot})
        l->clear();
    // The heading names the kind, so with none chosen the heading row is left as it is.
    const int k = kindIndex();
    if (k < 0)
        return;
    // Short names are padded with spaces to 34 characters: "Wards" gets 29 of them.
    grdHaem->setTextMatrix(0, 0, QString::fromLatin1(frmtothaem::Kinds[k]).leftJustified(34));
    grdHaem->setTextMatrix(0, 1, QStringLiteral("Tests"));
}

void frmTotHaem::FillHosp()
{
    trap(frmtothaem::kModule, QStringLiteral("FillHosp"), [&] {
        cmbHosp->clear();
        cmbHosp->addItems(statistics::Hospitals());
        if (cmbHosp->count() > 0)
            cmbHosp->setCurrentIndex(0);
    });
}

void frmTotHaem::Filllstsource()
{
    trap(frmtothaem::kModule, QStringLiteral("Filllstsource"), [&] {
        // Emptied before the kind is looked up, so with no kind chosen the list ends up empty and
        // does not keep old names.
        lstSource->clear();
        const int k = kindIndex();
        if (k < 0)
            return;
        lstSource->addItems(statistics::SourceNamesInListOrder(statistics::SourceKind(k), cmbHosp->currentText()));
    });
}

void frmTotHaem::oBetween_Click(int index)
{
    // Sets the dates only; the figures on show stay until cmdRecalc_Click runs a count.
    statistics::applyPreset(index, calFrom, calTo);
}

void frmTotHaem::cmdRecalc_Click()
{
    if (!statistics::periodAccepted(calFrom, calTo))
        return;
    FilllTotal();
}

void frmTotHaem::FilllTotal()
{
    const int k = kindIndex();
    if (k < 0)
        return;
    for (QLabel* l : {lblFbc, lblEsr, lblMonospot, lblRetics, lblMalaria, lblSickle, lblTot, lblAsot})
        l->setText(QStringLiteral("0"));
    fraProgress->show();
    // The period is read from the date boxes once, and the same value goes to the count and later
    // to the titles, so the two agree even if the boxes are changed afterwards.
    m_counted = statistics::periodOf(calFrom, calTo);
    const bool read = readOrTell(frmtothaem::kModule, QStringLiteral("FilllTotal"), QStringLiteral("The haematology totals"), [&] {
        const statistics::HaemTotals t = statistics::CountHaemTotals(
            statistics::SourceKind(k), cmbHosp->currentText(), m_counted,
            [this](int value, int maximum) { statistics::showProgress(pbProgress, lblProgress, value, maximum); });
        const statistics::HaemRequestTotals& r = t.requests;
        // Each label stands next to its figure, so a new total needs one more pair here. The last
        // figure is the number of samples of the hospital and comes from t itself, not from the
        // request totals.
        const std::pair<QLabel*, qint64> shown[] = {{lblFbc, r.fbc},         {lblEsr, r.esr},       {lblMonospot, r.monospot},
                                                    {lblRetics, r.retics},   {lblMalaria, r.malaria}, {lblSickle, r.sickle},
                                                    {lblAsot, r.asot},       {lblRa, r.ra},         {lblFilm, r.film},
                                                    {lblTot, t.hospitalSamples}};
        for (const auto& [label, value] : shown)
            label->setText(QString::number(value));
        statistics::fillGrid(grdHaem, statistics::HaemTotalsRows(t));
    });
    // Nothing was counted for the period: no figure of an earlier count stays
    // on show, to be printed or exported under this period's dates.
    if (!read)
        ClearTotals();
    // Reached after a failed read as well, since readOrTell reports failure by its result, so the
    // panel does not stay open.
    fraProgress->hide();
}

void frmTotHaem::cmdGraph_Click()
{
    const int k = kindIndex();
    // After ClearTotals the grid still has two rows, so the row count alone does not show that it
    // is empty; the blank cell in row 1 does.
    if (k < 0 || grdHaem->rows() < 2 || grdHaem->textMatrix(1, 1).isEmpty())
        return;
    auto& f = Screen::instance<frmGraph>();
    // HaemTotalsClosingRows belongs to the rows that HaemTotalsRows builds. If their closing lines
    // change, the constant has to change with them, or the chart is drawn from the wrong rows.
    f.DrawGraph(o[k]->text(), grdHaem, statistics::HaemTotalsClosingRows);
    f.showModal();
}

void frmTotHaem::cmdXL_Click()
{
    trap(frmtothaem::kModule, QStringLiteral("cmdXL_Click"), [&] {
        // m_counted goes along with the date boxes because these may have been changed since the
        // count, while the figures still belong to the counted period.
        const statistics::Period shown = statistics::shownPeriod(m_counted, calFrom, calTo);
        ExportGridToExcel(grdHaem, this,
                          QStringLiteral("Totals for Haematology\rFrom ") + statistics::printDate(shown.from) +
                              QStringLiteral(" To ") + statistics::printDate(shown.to) + QStringLiteral("\r"));
    });
}

void frmTotHaem::cmdPrint_Click()
{
    trap(frmtothaem::kModule, QStringLiteral("cmdPrint_Click"), [&] {
        auto& p = Printer().newDocument();
        const statistics::Period shown = statistics::shownPeriod(m_counted, calFrom, calTo);
        p.printLine(QStringLiteral("Haematology  Tests from ") + statistics::printDate(shown.from) +
                    QStringLiteral(" to ") + statistics::printDate(shown.to));
        p.printLine();
        const int k = kindIndex();
        p.printLine(k >= 0 ? o[k]->text() : QString());
        QList<QStringList> rows;
        // Starts at row 0, so the column headings are printed as the first line of the table.
        for (int r = 0; r < grdHaem->rows(); ++r)
            rows << QStringList{grdHaem->textMatrix(r, 0), grdHaem->textMatrix(r, 1)};
        p.printTable({1, 40}, rows);
        // Four of the totals are printed. Each caption is padded on the left to 14 characters,
        // which puts the colons under each other in a fixed-width font.
        const std::pair<const char*, QLabel*> lines[] = {{"        FBC : ", lblFbc},
                                                         {"        ESR : ", lblEsr},
                                                         {"  MONOSPOTS : ", lblMonospot},
                                                         {"     RETICS : ", lblRetics}};
        for (const auto& [caption, label] : lines) {
            p.tab(10);
            p.printLine(QLatin1String(caption) + label->text());
        }
        p.printLine(QStringLiteral("----------End of REport-----------"));
        p.endDoc();
    });
}

} // namespace qv

#include "moc_frmTotHaem.cpp"
