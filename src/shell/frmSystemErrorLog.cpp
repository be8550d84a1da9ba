/*
 * Lists the logged errors in a grid, narrowed by at most one of three filters and by a maximum
 * number of records, and lets the user sort, delete and export them. Each change of filter or
 * limit, and each completed or refused delete, goes through FillGrid, which reads the log again.
 * FillGrid also rebuilds m_shown, the record of each row as it was listed, keyed by the GUID held
 * in a zero-width column. Deleting looks the selected rows up there, so grid and m_shown must be
 * filled together.
 */
#include "shell/frmSystemErrorLog.h"
#include "db/GuardedWrite.h"
#include "frame/core/Clock.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Format.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/modExportExcel.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmsystemerrorlog {
const QString kModule = QStringLiteral("frmSystemErrorLog");
} // namespace frmsystemerrorlog
}

// Builds the controls, connects them and ends by loading the data, since Form_Load needs the
// combos, the spin box and the grid to exist.
frmSystemErrorLog::frmSystemErrorLog(QWidget* parent) : Screen(parent)
{
    setObjectName(frmsystemerrorlog::kModule);
    setWindowTitle(QStringLiteral("Quorvane - Error Log"));

    auto named = [this](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    cmbModule = new QComboBox(this);
    cmbProcedure = new QComboBox(this);
    cmbMachine = new QComboBox(this);
    named(cmbModule, "cmbModule");
    named(cmbProcedure, "cmbProcedure");
    named(cmbMachine, "cmbMachine");
    lblMaxRecords = new QLabel(QStringLiteral("Max Records"), this);
    named(lblMaxRecords, "lblMaxRecords");
    udMaxRecords = new QSpinBox(this);
    named(udMaxRecords, "udMaxRecords");
    udMaxRecords->setRange(10, 10000);
    udMaxRecords->setSingleStep(10);
    // Set before valueChanged is connected, so this starting value does not trigger a FillGrid of
    // its own.
    udMaxRecords->setValue(50);
    lblMaxRecords->setBuddy(udMaxRecords);

    grdErrors = new FlexGrid(this);
    named(grdErrors, "grdErrors");
    grdErrors->setFormatString(QStringLiteral("<|<Date/Time|<Module Name|<Procedure Name|>Line #|<SQLStatement"
                                              "|<Error Description|<User Name|<Machine Name|<Event Desc|<App Name|<GUID"));
    // One width per heading in the format string above, in the same order. The last, 0, hides the
    // GUID, which the code still reads to identify a row.
    const int widths[colCount] = {300, 2600, 2200, 2400, 900, 3600, 4200, 1500, 1700, 1700, 1300, 0};
    for (int c = 0; c < colCount; ++c)
        grdErrors->setColWidth(c, widths[c]);
    cmdDelete = new QPushButton(QStringLiteral("Delete"), this);
    named(cmdDelete, "cmdDelete");
    // Stays hidden until grdErrors_MouseUp finds a selection of more than one cell.
    cmdDelete->hide();
    cmdExcel = new QPushButton(QStringLiteral("Export to Excel"), this);
    named(cmdExcel, "cmdExcel");
    cmdBack = new QPushButton(QStringLiteral("Back"), this);
    named(cmdBack, "cmdBack");
    setCancelButton(cmdBack);
    lblExcelInfo = new QLabel(QStringLiteral("Exporting..."), this);
    named(lblExcelInfo, "lblExcelInfo");
    lblExcelInfo->hide();

    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Module Name"), this), 0, 0);
    filters->addWidget(cmbModule, 1, 0);
    filters->addWidget(new QLabel(QStringLiteral("Procedure Name"), this), 0, 1);
    filters->addWidget(cmbProcedure, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Machine Name"), this), 0, 2);
    filters->addWidget(cmbMachine, 1, 2);
    filters->addWidget(lblMaxRecords, 0, 3);
    filters->addWidget(udMaxRecords, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblExcelInfo);
    buttons->addStretch();
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdExcel);
    buttons->addWidget(cmdBack);
    auto* main = new QVBoxLayout(this);
    main->addLayout(filters);
    main->addWidget(grdErrors, 1);
    main->addLayout(buttons);
    resize(1000, 600);

    // The activated signal comes only from a choice by the user, so the resets that
    // cmbFilter_Click makes in the other combos do not call it again.
    for (QComboBox* c : {cmbModule, cmbProcedure, cmbMachine})
        connect(c, &QComboBox::activated, this, [this, c] { cmbFilter_Click(c); });
    connect(udMaxRecords, &QSpinBox::valueChanged, this, [this] { FillGrid(); });
    connect(grdErrors, &FlexGrid::mouseUp, this,
            [this] { grdErrors_MouseUp(grdErrors->mouseRow(), grdErrors->mouseCol()); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdBack, &QPushButton::clicked, this, [this] { unload(); });

    Form_Load();
}

void frmSystemErrorLog::Form_Load()
{
    trap(frmsystemerrorlog::kModule, QStringLiteral("Form_Load"), [&] {
        grdErrors->setColWidth(colGuid, 0);
        // Filled before the grid because FillGrid reads the current text of these combos.
        FillFilters();
        FillGrid();
    });
}

void frmSystemErrorLog::FillFilters()
{
    trap(frmsystemerrorlog::kModule, QStringLiteral("FillFilters"), [&] {
        const QList<QPair<QComboBox*, ErrorLogFilter>> boxes = {
            {cmbModule, ErrorLogFilter::Module},
            {cmbProcedure, ErrorLogFilter::Procedure},
            {cmbMachine, ErrorLogFilter::Machine}};
        for (const auto& [box, column] : boxes) {
            box->clear();
            // The blank first entry stands for no filter. It becomes the current one when added to
            // the emptied box, so the screen opens unfiltered.
            box->addItem(QString());
            box->addItems(ErrorLogFilterValues(column));
        }
    });
}

// Reads the log again with the filter and limit now set and replaces the grid's rows and m_shown.
// The filters are not combined: the first combo with text wins, in the order module, procedure,
// machine.
void frmSystemErrorLog::FillGrid()
{
    trap(frmsystemerrorlog::kModule, QStringLiteral("FillGrid"), [&] {
        ClearFGrid(grdErrors);
        ErrorLogFilter column = ErrorLogFilter::None;
        QString value;
        if (!cmbModule->currentText().isEmpty()) {
            column = ErrorLogFilter::Module;
            value = cmbModule->currentText();
        } else if (!cmbProcedure->currentText().isEmpty()) {
            column = ErrorLogFilter::Procedure;
            value = cmbProcedure->currentText();
        } else if (!cmbMachine->currentText().isEmpty()) {
            column = ErrorLogFilter::Machine;
            value = cmbMachine->currentText();
        }
        const QList<db::Row> rows = ReadErrorLog(udMaxRecords->value(), column, value);
        // Emptied along with the grid, so that a later delete cannot pick up a row from an earlier
        // listing.
        m_shown.clear();
        auto addRow = [&](const QDateTime& when, const QStringList& cells) {
            grdErrors->addItem(QString());
            const int r = grdErrors->rows() - 1;
            grdErrors->setTextMatrix(r, colDateTime, when.isValid() ? Format(when, QStringLiteral("dd/mm/yyyy hh:nn:ss")) : QString());
            // Keeps the real date beside its text for sorting. As text, 02/01/2024 would come
            // before 31/12/2023, although it is the later day.
            grdErrors->setCellData(r, colDateTime, when);
            // The cells run on from the module column, so their order in the lists below must
            // follow the grid's columns.
            for (int c = 0; c < cells.size(); ++c)
                grdErrors->setTextMatrix(r, colModule + c, cells[c]);
        };
        for (const db::Row& row : rows) {
            const ErrorLogRowShown shown = ErrorLogRowAsShown(row);
            m_shown.insert(shown.guid, shown);
            addRow(row[QStringLiteral("DateTime")].toDateTime(),
                   {row[QStringLiteral("ModuleName")].toString(), row[QStringLiteral("ProcedureName")].toString(),
                    row[QStringLiteral("ErrorLineNumber")].toString(), row[QStringLiteral("SQLStatement")].toString(),
                    row[QStringLiteral("ErrorDescription")].toString(), row[QStringLiteral("UserName")].toString(),
                    row[QStringLiteral("MachineName")].toString(), row[QStringLiteral("Eventdesc")].toString(),
                    row[QStringLiteral("AppName")].toString(), row[QStringLiteral("Guid")].toString()});
        }
        // An empty result still gets one row, with the current time and the words in the second
        // cell after the date. Its GUID cell stays empty and nothing is added to m_shown for it.
        if (rows.isEmpty())
            addRow(Clock::now(), {QString(), QStringLiteral("No Entries")});
        FixG(grdErrors);
        // The selection that had made the button visible belonged to the rows just replaced.
        cmdDelete->hide();
    });
}

// Makes the chosen combo the only active filter by setting the others back to their blank entry.
// Without that, a module left selected would win in FillGrid over a machine picked afterwards.
void frmSystemErrorLog::cmbFilter_Click(QComboBox* chosen)
{
    trap(frmsystemerrorlog::kModule, QStringLiteral("cmbFilter_Click"), [&] {
        for (QComboBox* c : {cmbModule, cmbProcedure, cmbMachine})
            if (c != chosen)
                c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        FillGrid();
    });
}

// A click on a heading sorts by that column; a release elsewhere decides whether Delete is
// offered. The first column has no sort.
void frmSystemErrorLog::grdErrors_MouseUp(int mouseRow, int mouseCol)
{
    trap(frmsystemerrorlog::kModule, QStringLiteral("grdErrors_MouseUp"), [&] {
        FlexGrid* g = grdErrors;
        if (mouseRow == 0 && mouseCol > 0) {
            // One flag serves all columns, so a click on a different heading flips it as well.
            // When true, dates run oldest first and other columns descending.
            m_sortToggle = !m_sortToggle;
            g->setRow(g->fixedRows());
            g->setCol(mouseCol);
            if (mouseCol == colDateTime) {
                const bool oldestFirst = m_sortToggle;
                g->setCompare([g, oldestFirst](int a, int b) {
                    const QDateTime x = g->cellData(a, colDateTime).toDateTime();
                    const QDateTime y = g->cellData(b, colDateTime).toDateTime();
                    // A missing date counts as equal to any other, so the comparison gives no
                    // order for it.
                    if (!x.isValid() || !y.isValid() || x == y)
                        return 0;
                    const int r = x < y ? -1 : 1;
                    return oldestFirst ? r : -r;
                });
                g->sort(GridSort::Custom);
            } else {
                g->sort(m_sortToggle ? GridSort::GenericDescending : GridSort::GenericAscending);
            }
            g->setRow(g->fixedRows());
            g->setCol(mouseCol);
            cmdDelete->hide();
            return;
        }
        // A range across columns within one row is enough: from column 2 to column 5 of row 3
        // offers Delete for that single row. A plain click on one cell hides the button.
        const bool severalCells = g->row() != g->rowSel() || g->col() != g->colSel();
        cmdDelete->setVisible(severalCells);
    });
}

void frmSystemErrorLog::cmdDelete_Click()
{
    bool refused = false;
    QString recurred;
    // One transaction: a failure deletes none of the rows and says so; so does
    // an error that occurred again after the list was shown, whose row now
    // counts occurrences the user never saw.
    const bool done = trap(frmsystemerrorlog::kModule, QStringLiteral("cmdDelete_Click"), [&] {
        // The selection may have been dragged upwards, so row can be the larger end: from row 7 up
        // to row 4 gives first 4 and last 7.
        const int first = qMin(grdErrors->row(), grdErrors->rowSel());
        const int last = qMax(grdErrors->row(), grdErrors->rowSel());
        QList<ErrorLogRowShown> rows;
        // Starts below the headings even if the selection reaches into them, and stops at the
        // grid's last row.
        for (int r = qMax(first, grdErrors->fixedRows()); r <= last && r < grdErrors->rows(); ++r) {
            // Passes on the row as it was when listed, not as it is stored now. Rows without an
            // entry, such as the No Entries line, are skipped.
            const auto shown = m_shown.constFind(grdErrors->textMatrix(r, colGuid));
            if (shown != m_shown.cend())
                rows.append(*shown);
        }
        try {
            DeleteErrorLogRows(rows);
        } catch (const db::ChangedElsewhere& e) {
            refused = true;
            const QString guid = e.key().isEmpty() ? QString() : e.key().first().second.toString();
            // Finds the row by its GUID while the grid still holds the old list, because the
            // refill further down replaces it. If there is no key or no match, recurred stays
            // empty and the message uses general wording.
            for (int r = grdErrors->fixedRows(); r < grdErrors->rows() && !guid.isEmpty(); ++r)
                if (grdErrors->textMatrix(r, colGuid) == guid)
                    recurred = QStringLiteral("The error in %1 %2 at line %3")
                                   .arg(grdErrors->textMatrix(r, colModule), grdErrors->textMatrix(r, colProcedure),
                                        grdErrors->textMatrix(r, colLine));
        }
    });
    if (refused) {
        iMsg(QStringLiteral("%1 occurred again after the list was shown. Nothing was deleted; the list now shows "
                            "what is stored.")
                 .arg(recurred.isEmpty() ? QStringLiteral("An error selected") : recurred),
             vbExclamation);
        FillGrid();
        return;
    }
    // Any other failure ends here, and the grid keeps its rows and selection.
    if (!done) {
        TellNotDone(cmdDelete->text());
        return;
    }
    FillGrid();
}

void frmSystemErrorLog::cmdExcel_Click()
{
    // Hands over the grid itself, so the export works from the rows as filtered and sorted on the
    // screen, without reading the log again.
    trap(frmsystemerrorlog::kModule, QStringLiteral("cmdExcel_Click"), [&] { ExportGridToExcel(grdErrors, this, QString()); });
}

} // namespace qv

#include "moc_frmSystemErrorLog.cpp"
