#include "review/screens/ControlLimitsScreens.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include "results/basBiochemistry.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qv {

using namespace review;

namespace ControlLimitsScreensFile {

const QString kCopy = QStringLiteral("Copy Data");
const QString kPaste = QStringLiteral("Paste Data");
constexpr int ColMean = 1;
constexpr int ColSd = 2;

// The value as stored, every digit kept: the next key typed appends to this
// text, and a value cut to six figures would be written back cut.
QString number(const std::optional<double>& v)
{
    return v ? QString::number(*v, 'g', QLocale::FloatingPointShortest) : QString();
}

// The value a cell held when read or last written, kept with the cell.
QVariant held(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

std::optional<double> heldValue(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// The place of a material in the list, its name compared without regard to
// case as the database compares it; -1 for none.
int indexOfName(const QStringList& names, const QString& name)
{
    if (name.isEmpty())
        return -1;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace ControlLimitsScreensFile

using namespace ControlLimitsScreensFile;

LimitsScreen::LimitsScreen(LimitsDept dept, const Names& names, QWidget* parent) : Screen(parent), m_dept(dept)
{
    setWindowTitle(names.caption);
    grid = named(new FlexGrid(this), names.grid);
    grid->setFixedCols(0);
    grid->setCols(3);
    grid->setFormatString(QStringLiteral("<Analyte             |<Mean       |<1 SD       "));
    grid->setMinimumSize(420, 420);
    newButton = named(new QPushButton(QStringLiteral("&New"), this), names.newButton);
    newName = named(new QLineEdit(this), names.newName);
    newName->setMaxLength(50);
    newName->hide();
    copyPaste = named(new QPushButton(kCopy, this), names.copyPaste);
    cancel = named(new QPushButton(QStringLiteral("Exit"), this), names.cancel);
    for (QPushButton* b : {newButton, copyPaste, cancel})
        b->setAutoDefault(false);
    setCancelButton(cancel);

    connect(newButton, &QPushButton::clicked, this, &LimitsScreen::newButton_Click);
    connect(newName, &QLineEdit::editingFinished, this, &LimitsScreen::newName_LostFocus);
    connect(grid, &FlexGrid::keyPressed, this, &LimitsScreen::grid_KeyPress);
    connect(copyPaste, &QPushButton::clicked, this, &LimitsScreen::copyPaste_Click);
    connect(cancel, &QPushButton::clicked, this, [this] { unload(); });
}

void LimitsScreen::layOut(QWidget* chooser, QWidget* chooserLabel)
{
    auto* side = new QVBoxLayout;
    side->addWidget(chooserLabel);
    side->addWidget(chooser);
    side->addWidget(newButton);
    side->addWidget(newName);
    side->addStretch();
    side->addWidget(copyPaste);
    side->addWidget(cancel);
    auto* top = new QHBoxLayout(this);
    top->addWidget(grid, 1);
    top->addLayout(side);
}

void LimitsScreen::showNewName(bool on)
{
    newName->setVisible(on);
    newButton->setVisible(!on);
}

void LimitsScreen::filllname()
{
    trap(objectName(), QStringLiteral("filllname"), [&] { listNames(controlMaterialNames(m_dept), StartChoice{}); });
}

void LimitsScreen::drawgrid()
{
    trap(objectName(), QStringLiteral("drawgrid"), [&] {
        ClearFGrid(grid);
        grid->setColWidth(0, 2500);
        grid->setColWidth(ColMean, 1000);
        grid->setColWidth(ColSd, 1000);
        const QString chosen = material();
        if (!chosen.isEmpty())
            for (const LimitRow& r : readLimits(m_dept, chosen)) {
                grid->addItem(QStringList{r.name, number(r.mean), number(r.sd)});
                grid->setRowData(grid->rows() - 1, r.code);
                grid->setCellData(grid->rows() - 1, ColMean, held(r.mean));
                grid->setCellData(grid->rows() - 1, ColSd, held(r.sd));
            }
        FixG(grid);
    });
}

void LimitsScreen::newButton_Click()
{
    showNewName(true);
    newName->setFocus();
}

void LimitsScreen::newName_LostFocus()
{
    // Leaving the box by Enter then loses its focus too: the name is taken once.
    if (newName->isHidden())
        return;
    showNewName(false);
    trap(objectName(), QStringLiteral("tnewname_LostFocus"), [&] {
        newName->setText(materialName(m_dept, newName->text()));
        const NewMaterial made = createControlMaterial(m_dept, newName->text());
        newName->clear();
        if (made.outcome == NewMaterial::NoName)
            return;
        // A New that made nothing leaves no material chosen, so that nothing
        // typed next can land on another material's limits.
        listNames(controlMaterialNames(m_dept), made.outcome == NewMaterial::Made ? made.name : QString());
        drawgrid();
        if (made.outcome != NewMaterial::Made) {
            iMsg(newMaterialRefusal(m_dept, made), vbExclamation);
            return;
        }
        GetControlNames();
    });
}

void LimitsScreen::grid_KeyPress(const QString& key)
{
    const int row = grid->row();
    const int col = grid->col();
    const QString code = grid->rowData(row).toString();
    const QString chosen = material();
    if (row < grid->fixedRows() || (col != ColMean && col != ColSd) || code.isEmpty() || key.isEmpty() ||
        chosen.isEmpty())
        return;
    const bool backspace = key == QStringLiteral("\b");
    // Enter, Tab and the other keys that type no character leave the cell as it is.
    if (!backspace && key.at(0).unicode() < 0x20)
        return;
    const QString text = backspace ? QString() : grid->textMatrix(row, col) + key;
    if (!limitTextAccepted(text)) {
        iMsg(limitTextRefusal(), vbExclamation);
        return;
    }
    grid->setTextMatrix(row, col, text);
    // Written only over the value this screen read or last wrote there: a
    // value another workstation typed meanwhile is not overwritten, and the
    // typing stays on the screen until the material is chosen again.
    const std::optional<double> value = cellValue(text);
    const LimitColumn column = col == ColMean ? LimitColumn::Mean : LimitColumn::Sd;
    trap(objectName(), QStringLiteral("g_KeyPress"), [&] {
        try {
            typeLimit(m_dept, chosen, code, column, heldValue(grid->cellData(row, col)), value);
            grid->setCellData(row, col, held(value));
        } catch (const db::ChangedElsewhere&) {
            iMsg(ChangedElsewhereText(grid->textMatrix(row, 0)
                                          + (col == ColMean ? QStringLiteral(" mean") : QStringLiteral(" 1 SD"))
                                          + QStringLiteral(" of control ") + chosen,
                                      QString(), {}),
                 vbExclamation);
        }
    });
}

QList<LimitRow> LimitsScreen::shownRows(bool asTyped) const
{
    // Copy takes the values as the cells show them; Paste writes over the
    // values each cell was drawn with or last wrote.
    QList<LimitRow> out;
    for (int r = grid->fixedRows(); r < grid->rows(); ++r) {
        const QString code = grid->rowData(r).toString();
        if (code.isEmpty())
            continue;
        LimitRow row;
        row.code = code;
        row.name = grid->textMatrix(r, 0);
        row.mean = asTyped ? cellValue(grid->textMatrix(r, ColMean)) : heldValue(grid->cellData(r, ColMean));
        row.sd = asTyped ? cellValue(grid->textMatrix(r, ColSd)) : heldValue(grid->cellData(r, ColSd));
        out << row;
    }
    return out;
}

void LimitsScreen::copyPaste_Click()
{
    // Nothing to copy from or paste onto.
    if (material().isEmpty())
        return;
    bool drawn = false;
    trap(objectName(), QStringLiteral("bcopypaste_Click"), [&] {
        if (!m_holding) {
            // The grid stays as copied: drawn again it could show other
            // values than those held.
            m_copied = shownRows(true);
            m_holding = true;
            copyPaste->setText(kPaste);
            drawn = true;
            return;
        }
        try {
            pasteLimits(m_dept, material(), shownRows(false), m_copied);
        } catch (const db::ChangedElsewhere& e) {
            // The block stays held: after a look at the limits as stored, a
            // second Paste writes it knowingly.
            QString test = e.key().size() > 1 ? e.key()[1].second.toString() : QString();
            for (const LimitRow& r : shownRows(false))
                if (db::boundKey(r.code) == db::boundKey(test))
                    test = r.name;
            QStringList changed;
            for (const QString& c : e.columns())
                changed << test + (c.compare(QStringLiteral("mean"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" mean")
                                                                                                : QStringLiteral(" 1 SD"));
            drawgrid();
            drawn = true;
            iMsg(pasteRefusal(material(), changed), vbExclamation);
            return;
        }
        m_holding = false;
        copyPaste->setText(kCopy);
        m_copied.clear();
    });
    if (!drawn)
        drawgrid();
}

// ---- frmLimits ----

frmLimits::frmLimits(QWidget* parent)
    : LimitsScreen(LimitsDept::Bio,
                   {QStringLiteral("Quorvane - Control Limits"), QStringLiteral("g"), QStringLiteral("bnew"),
                    QStringLiteral("tnewname"), QStringLiteral("bcopypaste"), QStringLiteral("bcancel")},
                   parent)
{
    setObjectName(QStringLiteral("frmLimits"));
    cmbQc = named(new QComboBox(this), QStringLiteral("cmbQc"));
    cmbQc->setMinimumContentsLength(20);
    lmsg = named(new QLabel(QStringLiteral("Enter new control name."), this), QStringLiteral("lmsg"));
    lmsg->hide();
    layOut(cmbQc, new QLabel(QStringLiteral("Control Name"), this));
    // The message stands above the name box.
    if (auto* side = qobject_cast<QBoxLayout*>(layout()->itemAt(1)->layout()))
        side->insertWidget(side->indexOf(newName), lmsg);
    connect(cmbQc, qOverload<int>(&QComboBox::activated), this, [this](int) { drawgrid(); });
    filllname();
    drawgrid();
}

QString frmLimits::material() const
{
    return cmbQc->currentIndex() < 0 ? QString() : cmbQc->currentText().trimmed();
}

void frmLimits::listNames(const QStringList& names, const std::variant<StartChoice, QString>& choose)
{
    const QSignalBlocker block(cmbQc);
    cmbQc->clear();
    cmbQc->addItems(names);
    // The combo starts with no choice.
    cmbQc->setCurrentIndex(std::holds_alternative<QString>(choose) ? indexOfName(names, std::get<QString>(choose)) : -1);
}

void frmLimits::showNewName(bool on)
{
    LimitsScreen::showNewName(on);
    lmsg->setVisible(on);
}

// ---- frmCoagLimits ----

frmCoagLimits::frmCoagLimits(QWidget* parent)
    : LimitsScreen(LimitsDept::Coag,
                   {QStringLiteral("Quorvane - Coagulation Control Limits"), QStringLiteral("grdLim"),
                    QStringLiteral("cmdNew"), QStringLiteral("txtNewName"), QStringLiteral("cmdCopyPaste"),
                    QStringLiteral("cmdCancel")},
                   parent)
{
    setObjectName(QStringLiteral("frmCoagLimits"));
    lstName = named(new QListWidget(this), QStringLiteral("lstName"));
    lstName->setMaximumWidth(220);
    layOut(lstName, new QLabel(QStringLiteral("Control Name"), this));
    connect(lstName, &QListWidget::currentRowChanged, this, [this](int) { drawgrid(); });
    filllname();
    drawgrid();
}

QString frmCoagLimits::material() const
{
    return lstName->currentItem() ? lstName->currentItem()->text() : QString();
}

void frmCoagLimits::listNames(const QStringList& names, const std::variant<StartChoice, QString>& choose)
{
    const QSignalBlocker block(lstName);
    lstName->clear();
    lstName->addItems(names);
    // The list starts on its first material.
    const int at = std::holds_alternative<QString>(choose) ? indexOfName(names, std::get<QString>(choose))
                                                           : (names.isEmpty() ? -1 : 0);
    lstName->setCurrentRow(at);
    if (at < 0)
        lstName->clearSelection();
}

} // namespace qv

#include "moc_ControlLimitsScreens.cpp"
