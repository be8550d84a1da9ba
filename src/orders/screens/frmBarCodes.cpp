/*
 * Edits the scanned codes of the control words, one box to a stored row. The constructor builds
 * the boxes, ties each to an EditRecord and hands the records to the leave guard; Form_Load then
 * fills them from the stored rows. cmdSave_Click turns back codes that clash, sends just the
 * changed records to be written, and loads again once they are stored. EditedControlRows,
 * boxesInSavingOrder and m_rows are matched by position throughout, so a row added to one needs
 * the same place in the others.
 */
#include "orders/screens/frmBarCodes.h"
#include "db/GuardedWrite.h"
#include "frame/core/BoxRules.h"
#include "frame/core/ErrorTrap.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/RecordEdits.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/basBoxes.h"
#include "orders/OrderBarcodes.h"
#include "orders/screens/OrderControls.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv {

using orderui::button;

namespace {
namespace frmbarcodes {
const QString kModule = QStringLiteral("frmBarCodes");
} // namespace frmbarcodes
}

frmBarCodes::frmBarCodes(QWidget* parent) : Screen(parent)
{
    setWindowTitle(QStringLiteral("Quorvane - BarCodes"));
    auto* root = new QVBoxLayout(this);
    root->addWidget(named(new QLabel(QStringLiteral("Scan Entries using BarCode Reader")), QStringLiteral("lblHeading")));
    auto* form = new QFormLayout;
    // The order here is the one on the form, Save before Cancel, while boxesInSavingOrder starts
    // with Cancel. A box added here needs its place there as well, or it is shown without a record
    // behind it.
    const std::pair<QLineEdit**, std::pair<const char*, const char*>> boxes[] = {
        {&txtSave, {"txtSave", "Save"}},
        {&txtCancel, {"txtCancel", "Cancel"}},
        {&txtClear, {"txtClear", "Clear"}},
        {&txtRandom, {"txtRandom", "Random"}},
        {&txtFasting, {"txtFasting", "Fasting"}},
        {&txtA, {"txtA", "Set Analyser 'A'"}},
        {&txtB, {"txtB", "Set Analyser 'B'"}},
        {&txtFBC, {"txtFBC", "FBC"}},
        {&txtESR, {"txtESR", "ESR"}},
        {&txtRetics, {"txtRetics", "Retics"}},
        {&txtMonoSpot, {"txtMonoSpot", "MonoSpot"}}};
    for (const auto& [slot, names] : boxes) {
        *slot = named(new QLineEdit, QString::fromLatin1(names.first));
        form->addRow(QString::fromLatin1(names.second), *slot);
    }
    root->addLayout(form);
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);
    setCancelButton(cmdCancel);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { unload(); });

    // Each box is the code of its row. Every road off the screen (Exit,
    // Escape, the close box) asks only while a box differs from the code
    // read; Yes gives the changes up, No stays.
    const QStringList rows = orders::EditedControlRows();
    const QList<QLineEdit*> inOrder = boxesInSavingOrder();
    for (int i = 0; i < rows.size(); ++i) {
        // mid(3) drops the first three characters of the row name; the rest names the record and
        // labels its box. The records are made once, here, and Form_Load refills the same ones, so
        // it has to run after this loop.
        auto* r = new EditRecord(this, rows[i].mid(3));
        r->bind(inOrder[i], QStringLiteral("Code"), BoxRule::text(), rows[i].mid(3));
        leaveGuard().watch(r);
        m_rows.append(r);
        connect(inOrder[i], &QLineEdit::textChanged, this, [this] { cmdSave->setVisible(leaveGuard().changed()); });
    }
    leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
    Form_Load();
}

QList<QLineEdit*> frmBarCodes::boxesInSavingOrder() const
{
    return {txtCancel, txtSave, txtClear, txtRandom, txtFasting, txtA, txtB, txtFBC, txtESR, txtRetics, txtMonoSpot};
}

void frmBarCodes::Form_Load()
{
    trap(frmbarcodes::kModule, QStringLiteral("Form_Load"), [&] {
        Set_Font(this, FONT());
        const QStringList rows = orders::EditedControlRows();
        const QMap<QString, db::Row> stored = orders::ReadControlRows();
        for (int i = 0; i < rows.size(); ++i) {
            EditRecord* r = m_rows[i];
            // Rows are looked up by upper-case name, so one stored in another case is still found.
            // The key set for it is then the spelling stored, not the one in rows.
            const auto row = stored.constFind(rows[i].toUpper());
            if (row != stored.cend()) {
                r->setSource(QStringLiteral("BarCodeControl"), {{QStringLiteral("Text"), (*row)["Text"].value()}});
                r->load(*row);
            } else {
                // A box whose row is missing stays empty; a code typed there makes the row.
                r->setSource(QStringLiteral("BarCodeControl"), {{QStringLiteral("Text"), rows[i]}});
                boxesInSavingOrder()[i]->clear();
                r->loadAbsent();
            }
        }
        // Comes last, because filling the boxes fires textChanged, whose handler sets the button's
        // visibility too.
        cmdSave->hide();
    });
}

void frmBarCodes::cmdSave_Click()
{
    // A clash or a refusal ends the trapped block without an error. Without these flags it would
    // pass for a save, and Form_Load would read the stored codes over those typed.
    bool clashed = false, refused = false;
    const bool saved = trap(frmbarcodes::kModule, QStringLiteral("cmdSave_Click"), [&] {
        const QStringList rows = orders::EditedControlRows();
        const QList<QLineEdit*> boxes = boxesInSavingOrder();
        QList<QPair<QString, QString>> codes;
        for (int i = 0; i < rows.size(); ++i)
            codes.append({rows[i], boxes[i]->text()});
        if (const QString clash = orders::ControlCodeClash(codes); !clash.isEmpty()) {
            iMsg(clash, vbExclamation + vbOKOnly);
            clashed = true;
            return;
        }
        QList<db::RowEdit> edits;
        // The second argument marks a record that had no stored row when it was read, so that its
        // code makes the row.
        for (EditRecord* r : m_rows)
            if (r->changed())
                edits.append(RowEditOf(*r, !r->existed()));
        try {
            orders::SaveControlCodes(edits);
        } catch (const db::ChangedElsewhere& e) {
            refused = true;
            // Named by its function, as the boxes are labelled.
            const QString function = e.key().isEmpty() ? QString() : e.key().first().second.toString().trimmed().mid(3);
            iMsg(ChangedElsewhereText(QStringLiteral("list of control codes"), QString(),
                                      function.isEmpty() ? e.columns() : QStringList{function}),
                 vbExclamation);
            // The codes read again under the ones typed: a second Save writes knowingly.
            const QMap<QString, db::Row> now = orders::ReadControlRows();
            for (int i = 0; i < rows.size(); ++i) {
                // The key is set again for each record, since a row may have appeared or gone
                // since the last reading. A row found gives its stored spelling; for a missing one
                // the name from rows is used, with an empty box under the typed code.
                EditRecord* r = m_rows[i];
                QLineEdit* box = boxes[i];
                const auto row = now.constFind(rows[i].toUpper());
                if (row != now.cend()) {
                    r->setSource(QStringLiteral("BarCodeControl"), {{QStringLiteral("Text"), (*row)["Text"].value()}});
                    r->reloadKeepingTyped(*row);
                } else {
                    r->setSource(QStringLiteral("BarCodeControl"), {{QStringLiteral("Text"), rows[i]}});
                    r->reloadKeepingTyped(db::Row(), false, [box] { box->clear(); });
                }
            }
        }
    });
    if (clashed || refused)
        return;
    if (saved) {
        // The codes written are now the codes read.
        Form_Load();
        return;
    }
    iMsg(QStringLiteral("The codes were not saved."), vbExclamation + vbOKOnly);
}

} // namespace qv

#include "moc_frmBarCodes.cpp"
