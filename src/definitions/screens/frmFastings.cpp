/*
 * Edits three fasting ranges, each a low limit, a high limit and a printout text held by its own
 * EditRecord. One index ties together the boxes, the record, the loaded row and the name in
 * FastingNames, so their order must agree. Typing in a limit rewrites the text and then updates
 * the Save button. Saving checks all three ranges, hands the changed ones over in one call, and
 * then brings the records in line with what was stored. The same save serves the button and the
 * leave guard.
 */
#include "definitions/screens/frmFastings.h"
#include "definitions/screens/DefinitionControls.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
#include "frame/widgets/basBoxes.h"
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
namespace frmfastings {
const QString kModule = QStringLiteral("frmFastings");

// A limit as the screen stores it: empty is no limit, a number its value;
// anything else is refused with the screen's own word.
BoxRule limitRule(const QString& label)
{
    BoxRule r = BoxRule::number();
    // The label is captured by value because the rule is kept by the record and used long after
    // this function has returned.
    r.storeWith([label](const QString& s, QString* why) -> QVariant {
        const QString t = s.trimmed();
        // A null and not 0, so that "no limit" stays distinct from a limit of zero.
        if (t.isEmpty())
            return db::nullDouble();
        if (!IsPlainNumber(t)) {
            // The caller may pass no place for the reason, hence the test.
            if (why)
                *why = label + QStringLiteral(" is not a number.");
            // The invalid QVariant means refused; an empty box returned its null above and is
            // accepted.
            return {};
        }
        return CDbl(t);
    });
    return r;
}
} // namespace frmfastings
}

frmFastings::frmFastings(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - Biochemistry Fasting Ranges"));
    auto* main = new QVBoxLayout(this);
    const char* captions[] = {"Glucose", "Cholesterol", "Triglyceride"};
    for (int i = 0; i < 3; ++i) {
        auto* frame = new QGroupBox(QLatin1String(captions[i]), this);
        auto* form = new QFormLayout(frame);
        // Names the boxes by range, so the low limit of Cholesterol is tLow_1.
        const auto box = [&](const char* name) {
            auto* b = new QLineEdit(frame);
            b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
            return b;
        };
        tLow[size_t(i)] = box("tLow");
        tHigh[size_t(i)] = box("tHigh");
        tText[size_t(i)] = box("tText");
        form->addRow(QStringLiteral("Low"), tLow[size_t(i)]);
        form->addRow(QStringLiteral("High"), tHigh[size_t(i)]);
        form->addRow(QStringLiteral("Printout Text"), tText[size_t(i)]);
        main->addWidget(frame);
        for (QLineEdit* limit : {tLow[size_t(i)], tHigh[size_t(i)]})
            // The text follows what the user types, never a load or a
            // change put back: those show the text stored.
            connect(limit, &QLineEdit::textEdited, this, [this, i] {
                tText[size_t(i)]->setText(FastingText(tLow[size_t(i)]->text(), tHigh[size_t(i)]->text()));
            });
        // Connected after the slot that rewrites the text, because slots run in the order of
        // connection. setText does not emit textEdited, so showPending has to run last to see the
        // new text as well as the typed limit.
        for (QLineEdit* b : {tLow[size_t(i)], tHigh[size_t(i)], tText[size_t(i)]})
            connect(b, &QLineEdit::textEdited, this, &frmFastings::showPending);
        const QString caption = QLatin1String(captions[i]);
        auto* rec = new EditRecord(this, caption + QStringLiteral(" fasting range"));
        rec->bind(tLow[size_t(i)], QStringLiteral("FastingLow"), frmfastings::limitRule(caption + QStringLiteral(" Low")),
                  caption + QStringLiteral(" Low"));
        rec->bind(tHigh[size_t(i)], QStringLiteral("FastingHigh"),
                  frmfastings::limitRule(caption + QStringLiteral(" High")), caption + QStringLiteral(" High"));
        rec->bind(tText[size_t(i)], QStringLiteral("FastingText"), BoxRule::text(),
                  caption + QStringLiteral(" Printout Text"));
        // Each record starts as one without a stored row, until Form_Load finds one.
        rec->loadAbsent();
        leaveGuard().watch(rec);
        m_rec[size_t(i)] = rec;
    }
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without saving?"));
    leaveGuard().setSave([this] { return save(); });
    bSave = namedButton(this, "bSave", QStringLiteral("&Save"));
    bCancel = namedButton(this, "bCancel", QStringLiteral("Exit"));
    bSave->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bSave);
    buttons->addStretch(1);
    buttons->addWidget(bCancel);
    main->addLayout(buttons);
    setCancelButton(bCancel);
    connect(bSave, &QPushButton::clicked, this, &frmFastings::bSave_Click);
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmFastings::Form_Activate()
{
    if (m_loaded)
        return;
    // Later activations must not reload, as that would overwrite what has been typed.
    m_loaded = true;
    Form_Load();
}

void frmFastings::Form_Load()
{
    trap(frmfastings::kModule, QStringLiteral("Form_Load"), [&] {
        const auto rows = LoadFastingRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            // The key is the name as stored when there is a row, otherwise the built-in name under
            // which a new row will be added.
            m_rec[i]->setSource(QStringLiteral("fastings"),
                                {{QStringLiteral("TestName"), rows[i] ? (*rows[i])["TestName"].value() : FastingNames[i]}});
            if (rows[i]) {
                m_rec[i]->load(*rows[i]);
            } else {
                // Without a row the boxes are emptied, so that nothing from before stays on show
                // as if it were stored.
                for (QLineEdit* b : {tLow[i], tHigh[i], tText[i]})
                    b->clear();
                m_rec[i]->loadAbsent();
            }
        }
    });
    showPending();
}

// Save is lit while a box differs from what was loaded.
void frmFastings::showPending() { bSave->setEnabled(leaveGuard().changed()); }

bool frmFastings::save()
{
    // Nothing to write counts as success, so the caller is not held back.
    if (!leaveGuard().changed())
        return true;
    // All three ranges are checked together, the untouched ones included, before anything is
    // written.
    FastingSet set;
    for (size_t i = 0; i < set.size(); ++i)
        set[i] = {tLow[i]->text(), tHigh[i]->text(), tText[i]->text()};
    if (const auto refusal = FastingRefusal(set)) {
        iMsg(*refusal, vbExclamation);
        return false;
    }
    // Then the rule of each box, such as a limit that is not a number; the first refusal is shown
    // and ends the save.
    for (EditRecord* rec : m_rec)
        if (const QString why = rec->refusal(); !why.isEmpty()) {
            iMsg(why, vbExclamation);
            return false;
        }
    // A name stored nowhere yet is added as shown.
    std::array<db::RowEdit, 3> edits;
    // An unchanged range keeps its default edit, which the loop after the save skips. The second
    // argument is true for a range that had no row when loaded.
    for (size_t i = 0; i < edits.size(); ++i)
        if (m_rec[i]->changed())
            edits[i] = RowEditOf(*m_rec[i], !m_rec[i]->existed());
    // The three edits go in one call. The reload passed along serves a save refused because the
    // stored ranges had changed meanwhile.
    const bool saved = SaveOrTell(
        frmfastings::kModule, QStringLiteral("bSave_Click"), QStringLiteral("list of fasting ranges"), {},
        [&] { SaveFastingEdits(edits); }, [this] { reloadKeepingTyped(); }, {m_rec[0], m_rec[1], m_rec[2]});
    if (!saved)
        return false;
    // Read again because a range just added has a row now that its record does not know yet.
    const auto rows = LoadFastingRows();
    for (size_t i = 0; i < edits.size(); ++i) {
        if (!edits[i].changed())
            continue;
        // A range that already had a row takes the written values as its new starting point. If
        // Glucose had none, existed() is false and rows[0] is now filled, so its record is pointed
        // at the new row by its stored name and loaded from it. Should the new row not be found,
        // the written values serve there too.
        if (m_rec[i]->existed() || !rows[i]) {
            m_rec[i]->takeWritten(edits[i]);
        } else {
            m_rec[i]->setSource(QStringLiteral("fastings"), {{QStringLiteral("TestName"), (*rows[i])["TestName"].value()}});
            m_rec[i]->reloadKeepingTyped(*rows[i]);
        }
    }
    // The records now match what is stored, so Save goes dark again.
    showPending();
    return true;
}

// A save refused because another workstation changed the ranges: the boxes
// nobody touched show what is stored now, the typed ones keep their text.
void frmFastings::reloadKeepingTyped()
{
    // A range without a stored row is passed over and keeps its boxes as they are.
    const auto rows = LoadFastingRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]) {
            m_rec[i]->setSource(QStringLiteral("fastings"), {{QStringLiteral("TestName"), (*rows[i])["TestName"].value()}});
            m_rec[i]->reloadKeepingTyped(*rows[i]);
        }
    showPending();
}

void frmFastings::bSave_Click()
{
    // The result is not needed here: a refusal has already been shown and the boxes still hold
    // what was typed.
    trap(frmfastings::kModule, QStringLiteral("bSave_Click"), [&] { save(); });
}

} // namespace qv

#include "moc_frmFastings.cpp"
