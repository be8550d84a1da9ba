#include "results/screens/EditAllChemistry.h"
#include "frame/widgets/BoxHook.h"
#include "frame/core/Colours.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/core/Format.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/core/Settings.h"
#include "frame/core/UserStore.h"
#include "frame/widgets/basBoxes.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "results/screens/EditAllHooks.h"
#include "results/screens/frmEditAll.h"
#include "frame/widgets/basSharedScreen.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>

namespace qv {

namespace {
namespace editallchemistry {
const QString kModule = QStringLiteral("frmEditAll");
} // namespace editallchemistry
}

namespace chemui {

QPushButton* button(const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QComboBox* combo(const QString& name, bool editable)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void listOnly(QComboBox* c)
{
    new EventHook(c, [](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        return k != Qt::Key_Tab && k != Qt::Key_Backtab;
    });
}

} // namespace chemui

UserColours UserColours::current()
{
    auto c = [](const QString& stored) { return StoredColour::fromText(stored).toQColor(); };
    return {c(HIGHBACK()), c(HIGHFORE()), c(LOWBACK()), c(LOWFORE()), c(PLASBACK()), c(PLASFORE())};
}

ChemistryTab::ChemistryTab(frmEditAll& screen, int tab, ChemTab department)
    : EditAllTab(screen, tab), m_dept(department)
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("ssTabAll_Page%1").arg(tab));
}

QStringList ChemistryTab::shownCodes() const
{
    QStringList codes;
    for (const BIEResult& r : m_records)
        codes.append(r.Code);
    return codes;
}

const BIEResult* ChemistryTab::recordOfRow(int row) const
{
    FlexGrid* g = resultGrid();
    if (!g || row < g->fixedRows() || row >= g->rows())
        return nullptr;
    bool ok = false;
    const int i = g->rowData(row).toInt(&ok);
    if (!ok || i < 0 || i >= m_records.size())
        return nullptr;
    return &m_records[i];
}

int ChemistryTab::addRecordRow(const BIEResult& r, const QString& tabbedText)
{
    FlexGrid* g = resultGrid();
    m_records.append(r);
    g->addItem(tabbedText);
    const int row = g->rows() - 1;
    g->setRowData(row, int(m_records.size() - 1));
    return row;
}

void ChemistryTab::clearRecords()
{
    m_records.clear();
    if (FlexGrid* g = resultGrid()) {
        ClearFGrid(g);
        g->setRowData(g->fixedRows(), QVariant());
    }
}

qint64 ChemistryTab::sample() const
{
    return f.sampleID();
}

DeltaPatient ChemistryTab::patient() const
{
    DeltaPatient p;
    p.sample = sample();
    p.chart = f.txtChart->text().trimmed();
    p.aande = f.txtAandE->text().trimmed();
    p.name = f.txtName->text().trimmed();
    const QString dob = f.txtDoB->text().trimmed();
    if (IsDate(dob))
        p.dob = CDate(dob).date();
    p.sampleDate = f.dtSampleDate->date();
    const QTime t = QTime::fromString(f.tSampleTime->text(), QStringLiteral("HH:mm"));
    p.moment = QDateTime(p.sampleDate, t.isValid() ? t : QTime(0, 0));
    return p;
}

bool ChemistryTab::sexKnown() const
{
    return !f.txtSex->text().trimmed().isEmpty();
}

QString ChemistryTab::category() const
{
    const QString c = f.cCat_0->currentText().trimmed();
    return c.isEmpty() ? QStringLiteral("Default") : c;
}

void ChemistryTab::paintRow(FlexGrid* g, int row, RowColour colour, int firstCol, int lastCol) const
{
    if (colour == RowColour::None)
        return;
    const UserColours u = UserColours::current();
    const QColor back = colour == RowColour::High ? u.highBack : colour == RowColour::Low ? u.lowBack : u.plasBack;
    const QColor fore = colour == RowColour::High ? u.highFore : colour == RowColour::Low ? u.lowFore : u.plasFore;
    for (int c = firstCol; c <= lastCol && c < g->cols(); ++c) {
        g->setCellBackColor(row, c, back);
        g->setCellForeColor(row, c, fore);
    }
}

bool ChemistryTab::saveButton(const QString& procedure, const std::function<void()>& save)
{
    bool saved = false;
    trap(editallchemistry::kModule, procedure, [&] {
        f.resetInactivity();
        const qint64 n = sample();
        if (n == 0)
            return;
        f.txtSampleID->setText(QString::number(n));
        save();
        f.SaveComments();
        trap(editallchemistry::kModule, QStringLiteral("UPDATEMRU"), [&] { UPDATEMRU(f.txtSampleID->text(), f.cMRU); });
        setSaveEnabled(false);
        saved = true;
        f.tellSaved(tab(), n, false);
    });
    return saved;
}

bool ChemistryTab::passwordAgain(const QString& prompt)
{
    const QString typed = iBOX(prompt, QStringLiteral("Quorvane"), QString(), true);
    return !typed.isEmpty() && VerifyUserPassword(typed);
}

void ChemistryTab::setValidateCaption(QPushButton* b, bool valid)
{
    b->setText(valid ? QStringLiteral("VALID") : QStringLiteral("&Validate"));
}

bool ChemistryTab::reloadSample(qint64 number)
{
    markClean();
    if (!f.askToSaveChanges(true))
        return false;
    f.txtSampleID->setText(QString::number(number));
    f.LoadAllDetails();
    f.markAllClean();
    return true;
}

void ChemistryTab::reload()
{
    load();
    f.setTabLoaded(tab(), true);
}

// ------------------------------------------------------------------ split views

QLabel* ChemistryTab::makeSplitLabel(const QString& name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    l->setToolTip(QStringLiteral("Click to change the samples the arrows move to"));
    setSplit(l, QStringLiteral("All"));
    return l;
}

void ChemistryTab::setSplit(QLabel* l, const QString& word)
{
    if (word == QLatin1String("All")) {
        l->setText(QStringLiteral("Viewing All"));
        l->setStyleSheet(QStringLiteral("color: black"));
    } else if (word == QLatin1String("Pri") || word == QLatin1String("Sec")) {
        l->setText(word == QLatin1String("Pri") ? QStringLiteral("Viewing Primary Split")
                                                : QStringLiteral("Viewing Secondary Split"));
        l->setStyleSheet(QStringLiteral("background-color: %1; color: %2")
                             .arg(colourFromStored(0x800080).name(), colourFromStored(0xFF00).name()));
    }
}

QString ChemistryTab::splitWord(const QLabel* l)
{
    const QString t = l->text();
    for (const char* w : {"All", "Pri", "Sec"})
        if (t.contains(QLatin1String(w)))
            return QString::fromLatin1(w);
    return QStringLiteral("All");
}

void ChemistryTab::cycleSplit(QLabel* l)
{
    const QString t = l->text();
    if (t == QLatin1String("Viewing All"))
        setSplit(l, QStringLiteral("Pri"));
    else if (t == QLatin1String("Viewing Primary Split"))
        setSplit(l, QStringLiteral("Sec"));
    else if (t == QLatin1String("Viewing Secondary Split"))
        setSplit(l, QStringLiteral("All"));
}

QStringList ChemistryTab::splitCodes(const QLabel* l) const
{
    QStringList codes;
    trap(editallchemistry::kModule, QStringLiteral("LoadSplitList"), [&] {
        const QString t = l->text();
        if (t.contains(QLatin1String("Pri")))
            codes = SplitCodes(m_dept, 1);
        else if (t.contains(QLatin1String("Sec")))
            codes = SplitCodes(m_dept, 2);
    });
    return codes;
}

// ------------------------------------------------------------------ outstanding requests

FlexGrid* ChemistryTab::makeOutstandingGrid(const QString& name)
{
    auto* g = new FlexGrid;
    g->setObjectName(name);
    g->setCols(1);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("<Outstanding          "));
    g->setRows(2);
    g->setSelectionMode(GridSelection::ByRow);
    return g;
}

void ChemistryTab::loadOutstanding(FlexGrid* g)
{
    frmEditAll::ClearOutstandingGrid(g);
    trap(editallchemistry::kModule, QStringLiteral("LoadOutstanding") + ChemPrefix(m_dept), [&] {
        if (f.txtSampleID->text().trimmed().isEmpty())
            return;
        const QList<OutstandingRequest> list = OutstandingRequests(m_dept, sample());
        for (const OutstandingRequest& r : list) {
            g->addItem(r.shortName);
            g->setRowData(g->rows() - 1, r.code);
        }
        if (!list.isEmpty())
            g->removeItem(1);
    });
}

void ChemistryTab::outstandingClick(FlexGrid* g)
{
    trap(editallchemistry::kModule, QStringLiteral("grdOutstanding_Click"), [&] {
        const int row = g->mouseRow() >= 0 ? g->mouseRow() : g->row();
        if (row < g->fixedRows() || row >= g->rows())
            return;
        const QString name = g->textMatrix(row, 0);
        if (name.trimmed().isEmpty())
            return;
        if (iMsg(QStringLiteral("Remove ") + name + QStringLiteral(" from Requests?"), vbYesNo + vbQuestion) != vbYes)
            return;
        const QString code = g->rowData(row).toString();
        RemoveRequest(m_dept, sample(), code.isEmpty() ? CodeForShort(m_dept, name) : code);
        if (g->rows() - g->fixedRows() == 1) {
            g->setTextMatrix(row, 0, QString());
            g->setRowData(row, QVariant());
        } else {
            g->removeItem(row);
        }
    });
}

// ------------------------------------------------------------------ specimen condition and fasting

std::array<QCheckBox*, 6> ChemistryTab::makeConditionBoxes(QGroupBox* frame, const QStringList& names)
{
    std::array<QCheckBox*, 6> boxes{};
    auto* g = new QGridLayout(frame);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QCheckBox(SpecimenConditionCaption(i));
        b->setObjectName(names.value(i));
        g->addWidget(b, i % 3, i / 3);
        boxes[size_t(i)] = b;
    }
    return boxes;
}

SpecimenCondition ChemistryTab::conditionOf(const std::array<QCheckBox*, 6>& boxes)
{
    SpecimenCondition c{};
    for (size_t i = 0; i < 6; ++i)
        c[i] = boxes[i]->isChecked();
    return c;
}

void ChemistryTab::showCondition(const std::array<QCheckBox*, 6>& boxes, const SpecimenCondition& c)
{
    for (size_t i = 0; i < 6; ++i)
        boxes[i]->setChecked(c[i]);
}

QLabel* ChemistryTab::makeFastingLabel(const QString& name)
{
    auto* l = new QLabel(QStringLiteral("Random Sample"));
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Raised);
    l->setAlignment(Qt::AlignCenter);
    l->setToolTip(QStringLiteral("Click to change"));
    return l;
}

bool ChemistryTab::saysFasting(const QLabel* l)
{
    return l->text() == QLatin1String("Fasting Sample");
}

void ChemistryTab::setFastingCaption(QLabel* l, bool fasting)
{
    l->setText(fasting ? QStringLiteral("Fasting Sample") : QStringLiteral("Random Sample"));
}

// ------------------------------------------------------------------ comment boxes

void ChemistryTab::hookCommentBox(QPlainTextEdit* box, std::function<bool(int)> keyDown, std::function<bool()> filterOn,
                                  std::function<void()> changed)
{
    new EventHook(box, [box, keyDown = std::move(keyDown), filterOn = std::move(filterOn),
                        changed = std::move(changed)](QEvent* e) {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (keyDown(k->key()))
            return true;
        if (box->isReadOnly())
            return false;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Backspace
            || k->key() == Qt::Key_Delete) {
            changed();
            return false;
        }
        if (k->text().isEmpty() || k->text().at(0).unicode() < 32) {
            // Paste and cut change the text too.
            if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut))
                changed();
            return false;
        }
        if (!filterOn()) {
            changed();
            return false;
        }
        const int kept = FilterKeyAscii(k->text().at(0).unicode(), 3, false);
        if (kept == 0)
            return true;
        changed();
        if (kept != k->text().at(0).unicode()) {
            box->insertPlainText(QString(QChar(kept)));
            return true;
        }
        return false;
    });
}

bool ChemistryTab::allShownValid() const
{
    if (m_records.isEmpty())
        return false;
    return std::all_of(m_records.begin(), m_records.end(), [](const BIEResult& r) { return r.Valid != 0; });
}

} // namespace qv
