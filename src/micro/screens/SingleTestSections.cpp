// The rapid single tests of a faeces sample (occult blood, rota/adeno,
// C. difficile, ova and parasites, H. pylori): one family of tabs whose
// results are picked by clicks from short coloured lists and stored in the
// sample's Faeces row.
#include "micro/screens/SingleTestSections.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/basSharedScreen.h"
#include "micro/MicroResultRows.h"
#include "micro/MicroSample.h"
#include "micro/screens/ColouredControls.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QComboBox>
#include <optional>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

using namespace micro;

namespace SingleTestSectionsFile {


// One result picked by clicks: its control, its column in the Faeces row and the colour list the
// clicks run through. The table in members() fills it by position, so a field inserted in the
// middle would shift the initialisers.
struct ColouredField {
    const char* name;   // control objectName
    const char* caption; // its title on the tab
    const char* column;
    const char* list;    // colour list type
    bool textBox = false;
    // Null switches the comment rule off for the field. The text is searched for in the
    // upper-cased caption, so it has to be written in capitals.
    const char* negativeOption = nullptr; // option of the negative comment rule
    const char* negativeText = nullptr;
};

// One combo box result. The list type also decides the kind of box: page() makes an "OV" box
// pick-only and the others editable.
struct ComboField {
    const char* name;
    const char* column;
    const char* list;
    bool nullWhenBlank; // else an empty text
    bool isResult;      // counts for "the member has results"
};

// A tab described as data, from which SingleTestSection builds its controls and its column list.
// The order of the two lists is the order of the rows on the tab, coloured fields first.
struct MemberLayout {
    int tab;
    const char* frame;
    const char* title;
    QChar letter;
    QList<ColouredField> coloured;
    QList<ComboField> combos;
    bool needsColours = false; // results only when the stored value carries its colours
};

const QList<MemberLayout>& members()
{
    static const QList<MemberLayout> m{
        {TabFOB, "fraFOB", "Occult Blood", QChar('F'),
         {{"lblFOB_0", "1", "OB0", "OccultBlood"}, {"lblFOB_1", "2", "OB1", "OccultBlood"},
          {"lblFOB_2", "3", "OB2", "OccultBlood"}},
         {}},
        {TabRotaAdeno, "fraRotaAdeno", "Rota/Adeno", QChar('A'),
         {{"txtRota", "Rota", "Rota", "Rota", true}, {"txtAdeno", "Adeno", "Adeno", "Adeno", true}},
         {}},
        {TabCDiff, "fraCDiff", "C.diff", QChar('G'),
         {{"lblToxinA", "Toxin A/B", "ToxinAB", "CDiffToxinAB"},
          {"lblCDiffCulture", "Culture", "CDiffCulture", "CDiffCulture"},
          {"lblGDH", "GDH", "GDH", "CDiffGDH", false, "MicrobiologyCDiffGDHNegativeComment", "NEGATIVE"},
          {"lblPCR", "PCR", "PCR", "CDiffPCR", false, "MicrobiologyCDiffPCRNegativeComment", "TOXIN NEGATIVE"}},
         {{"cmbGDH", "GDHDetail", "CDiffGDHDetail", true, false}, {"cmbPCR", "PCRDetail", "CDiffPCRDetail", true, false}}},
        {TabOP, "fraOP", "Ova / Parasites", QChar('O'),
         {{"lblCrypto", "Cryptosporidium", "Cryptosporidium", "Crypto"},
          {"lblGiardia", "Giardia Lambila", "GiardiaLambila", "Giardia"}},
         {{"cmbOva_0", "OP0", "OV", false, true}, {"cmbOva_1", "OP1", "OV", false, true},
          {"cmbOva_2", "OP2", "OV", false, true}}},
        {TabHPylori, "fraHPylori", "H.Pylori Antigen Test", QChar('Y'),
         {{"lblHPylori", "H. Pylori", "HPylori", "HPylori"}},
         {},
         true},
    };
    return m;
}

// Runs one tab from its MemberLayout. page() must come first, as load() and shownValues() index
// the controls it creates. After that load() sets the baseline, clicks and combo edits move away
// from it, save() writes the difference, and takeSaved() makes the written values the new
// baseline. It is a QObject so that it can filter the mouse events of its result controls.
class SingleTestSection : public MicroSection, public QObject {
public:
    SingleTestSection(frmEditMicrobiologyNew& screen, const MemberLayout& member)
        : MicroSection(screen, member.tab), m_member(member)
    {
    }

    QWidget* page() override
    {
        // Built once: a second pass would append the controls to the lists again and lay out the
        // screen's frame twice.
        if (m_page)
            return m_page;
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("fraSection_%1").arg(tab()));
        auto* v = new QVBoxLayout(m_page);
        QWidget* valid = f.fraValid[size_t(tab())];
        auto* validLayout = new QVBoxLayout(valid);
        m_frame = new QGroupBox(QLatin1String(m_member.title));
        m_frame->setObjectName(QLatin1String(m_member.frame));
        auto* g = new QGridLayout(m_frame);
        int r = 0;
        for (const ColouredField& c : m_member.coloured) {
            QWidget* w = nullptr;
            if (c.textBox) {
                auto* e = new QLineEdit;
                e->setReadOnly(true); // a value is picked by clicks; typing is discarded
                w = e;
            } else {
                auto* l = new QLabel;
                l->setFrameShape(QFrame::Panel);
                l->setFrameShadow(QFrame::Sunken);
                l->setMinimumWidth(160);
                w = l;
            }
            w->setObjectName(QLatin1String(c.name));
            // A label has no clicked signal, so the clicks are caught in eventFilter().
            w->installEventFilter(this);
            clearColoured(w);
            m_coloured.append(w);
            ColourList list;
            LoadListGenericColour(list, QLatin1String(c.list));
            m_lists.append(list);
            g->addWidget(new QLabel(QLatin1String(c.caption)), r, 0);
            g->addWidget(w, r++, 1);
        }
        for (const ComboField& c : m_member.combos) {
            auto* cb = new QComboBox;
            cb->setObjectName(QLatin1String(c.name));
            cb->setEditable(QLatin1String(c.list) != QLatin1String("OV"));
            LoadListGeneric(cb, QLatin1String(c.list));
            // Qt selects the first item added to an empty combo box; without this an unentered
            // result would show as the first entry of the list.
            cb->setCurrentIndex(-1);
            // activated and textEdited fire for the user's actions only, so the filling in load()
            // and clear() does not count as an edit.
            QObject::connect(cb, qOverload<int>(&QComboBox::activated), m_page, [this] { edited(); });
            // A pick-only box has no line edit.
            if (cb->lineEdit())
                QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, m_page, [this] { edited(); });
            m_combos.append(cb);
            g->addWidget(cb, r++, 1);
        }
        validLayout->addWidget(m_frame);
        if (tab() == TabCDiff) {
            validLayout->addWidget(new QLabel(QStringLiteral("CDiff Comment")));
            validLayout->addWidget(f.txtCDiffMSC);
        }
        // The lock button goes beside m_frame, not into it, so it can still be clicked when
        // setEntryEnabled() has disabled the entry.
        if (QPushButton* lock = f.cmdLock[size_t(tab())])
            validLayout->addWidget(lock);
        v->addWidget(valid);
        auto* marks = new QHBoxLayout;
        for (QLabel* mark : {f.lblValid[size_t(tab())], f.lblPrinted[size_t(tab())]})
            if (mark)
                marks->addWidget(mark);
        marks->addStretch();
        v->addLayout(marks);
        v->addStretch();
        return m_page;
    }

    // Disabling the group box disables the controls in it, which also makes eventFilter() ignore
    // clicks on them. The C. difficile comment box lies outside and is not touched here. m_frame
    // exists only after page().
    void setEntryEnabled(bool enabled) override { m_frame->setEnabled(enabled); }

    void clear() override
    {
        for (QWidget* w : m_coloured) {
            setControlText(w, QString());
            setControlColours(w, controlColour(w, "foreColour", defaultFore()), defaultBack());
        }
        for (QComboBox* c : m_combos) {
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        }
        m_touched = false;
        // Forgotten with the sample; otherwise a click on the next one could take out of its
        // comment a text that was not added there.
        m_negativeAdded.clear();
        // Until load() has taken a new baseline, hasChanges() answers false: the emptied boxes are
        // not an edit.
        m_loadedOnce = false;
    }

    // The columns to read. shownValues() names the same ones, so each value written has its loaded
    // counterpart in m_row.
    QStringList columns() const
    {
        QStringList out;
        for (const ColouredField& c : m_member.coloured)
            out << QLatin1String(c.column);
        for (const ComboField& c : m_member.combos)
            out << QLatin1String(c.column);
        return out;
    }

    // Two answers come out of it: the return value says whether the tab holds results,
    // m_storedValue whether something was stored at all. An H. pylori value without its colours is
    // shown and sets m_storedValue, but returns false. A GDHDetail text standing alone is shown
    // and sets neither, as its combo is not a result.
    bool load() override
    {
        bool has = false;
        m_storedValue = false;
        trap(MicroScreenModule, QStringLiteral("LoadSingleTest"), [&] {
            clear();
            m_row = ReadSampleRow(QStringLiteral("Faeces"), f.SampleIDWithOffset, columns());
            if (!m_row.existed)
                return;
            QHash<QString, QString> row;
            // The loaded values are keyed by lower-case column names: "ToxinAB" is looked up as
            // "toxinab".
            for (const QString& c : columns())
                row.insert(c, m_row.values.value(c.toLower()).toString());
            for (int i = 0; i < m_member.coloured.size(); ++i) {
                const QString stored = row.value(QLatin1String(m_member.coloured[i].column));
                if (stored.trimmed().isEmpty())
                    continue;
                m_storedValue = true;
                showColoured(m_coloured[i], stored);
                has = has || !m_member.needsColours || ColouredCell::parse(stored).coloured;
            }
            for (int i = 0; i < m_member.combos.size(); ++i) {
                const QString stored = row.value(QLatin1String(m_member.combos[i].column)).trimmed();
                m_combos[i]->setEditText(stored);
                // A pick-only box ignores setEditText, so its entry is selected by text. A stored
                // text that is not in the list gives index -1 and shows blank.
                if (m_combos[i]->isEditable() == false)
                    m_combos[i]->setCurrentIndex(m_combos[i]->findText(stored));
                if (m_member.combos[i].isResult && !stored.isEmpty())
                    has = m_storedValue = true;
            }
        });
        // Only what the user edits is written back by leaving another test's
        // tab: a result stored by batch entry since this load stays.
        m_touched = false;
        // Taken from the controls after they are filled, not from the row, so a difference that
        // comes only from showing a value does not count as an edit.
        m_row.atLoad = shownValues();
        // Values of an earlier save that was never kept must not become the baseline at a later
        // takeSaved().
        m_saving.reset();
        m_loadedOnce = true;
        return has;
    }

    // The values as they would be stored, coloured fields first and then combos; hasChanges()
    // relies on this fixed order, as it compares by position.
    ColumnValues shownValues() const
    {
        ColumnValues values;
        for (int i = 0; i < m_member.coloured.size(); ++i)
            values.append({QLatin1String(m_member.coloured[i].column), StoredColouredOrNull(shownColoured(m_coloured[i]))});
        for (int i = 0; i < m_member.combos.size(); ++i) {
            const QString text = m_combos[i]->currentText();
            // A blank cmbGDH is stored as null and " abc " in it as "abc"; a blank cmbOva_0 is
            // stored as an empty text, and its text is not trimmed.
            values.append({QLatin1String(m_member.combos[i].column),
                           m_member.combos[i].nullWhenBlank && text.trimmed().isEmpty()
                               ? QVariant(QMetaType(QMetaType::QString))
                               : QVariant(m_member.combos[i].nullWhenBlank ? text.trimmed() : text)});
        }
        return values;
    }

    // Compares contents and does not ask m_touched: a result clicked all the way round to its
    // loaded value is no change. Null and empty text both read as empty here, so they count as
    // equal.
    bool hasChanges() const override
    {
        if (!m_page || !m_loadedOnce)
            return false;
        const ColumnValues now = shownValues();
        for (qsizetype i = 0; i < now.size(); ++i)
            if (i >= m_row.atLoad.size() ||
                now[i].second.toString().trimmed() != m_row.atLoad[i].second.toString().trimmed())
                return true;
        return false;
    }

    // Reads the row from the database again rather than putting atLoad back, so the section then
    // shows what is stored now, with a new baseline.
    void revert() override
    {
        if (hasChanges())
            load();
    }

    // Second half of a save. save() only parks its values in m_saving, because its transaction may
    // still be rolled back; m_row then stays at the old load and the next save compares with the
    // right values.
    void takeSaved() override
    {
        if (m_saving)
            TakeAsLoaded(m_row, *m_saving);
        m_saving.reset();
    }

    bool holdsStoredValue() const override { return m_storedValue; }

    void checkAsShown() const override
    {
        CheckSampleRowAsRead(QStringLiteral("Faeces"), f.SampleIDWithOffset, m_row);
    }

    void save() override
    {
        {
            // The sample number is fetched again before it is used; at 0 nothing is written.
            f.GetSampleIDWithOffset();
            if (f.SampleIDWithOffset == 0)
                return;
            // Only the members changed since the load, each over the value
            // loaded; a result stored without its colours (by batch entry)
            // becomes a result when saved here, with the colours shown.
            const ColumnValues values = shownValues();
            // Judged by the value loaded, not by the control. A column that was stored blank is
            // not listed.
            QStringList uncoloured;
            for (const ColouredField& c : m_member.coloured) {
                const QString stored = m_row.values.value(QString::fromLatin1(c.column).toLower()).toString();
                if (!stored.trimmed().isEmpty() && !ColouredCell::parse(stored).coloured)
                    uncoloured << QLatin1String(c.column);
            }
            // When this returns false, nothing is parked and the baseline stays.
            if (WriteSampleEdit(QStringLiteral("Faeces"), f.SampleIDWithOffset, m_row, values, UserName, uncoloured))
                m_saving = values;
            m_touched = false; // stored: nothing of it waits for a save
        }
    }

    void listEdited(const QString& listType) override
    {
        // Only the choices are loaded again; the result on show stays until the next click. The
        // loop does not stop at the first match because fields can share a list, as the three
        // occult blood labels do.
        for (int i = 0; i < m_member.coloured.size(); ++i)
            if (QLatin1String(m_member.coloured[i].list) == listType)
                LoadListGenericColour(m_lists[i], listType);
    }

    // Leaving one of the single-test tabs writes the members the user edited
    // on this sample; the others keep what batch entry may have stored, also
    // since the load.
    void saveWithOthers() override
    {
        if (m_touched)
            save();
    }

    // Replaces the base version without calling it: it adds who saved the row, which the base does
    // not show, and then fills the validated and printed boxes itself with the layout's letter.
    void fillNames() override
    {
        trap(MicroScreenModule, QStringLiteral("FillNameFaeces"), [&] {
            const QString who = ReadSampleColumns(QStringLiteral("Faeces"), f.SampleIDWithOffset,
                                                  {QStringLiteral("UserName")})
                                    .value(QStringLiteral("UserName"))
                                    .trimmed();
            if (!who.isEmpty()) {
                f.txtWhoSaved->setText(QStringLiteral("Saved By ") + who);
                f.txtWhoSaved->setVisible(true);
            }
        });
        f.FillNameValidPrinted(m_member.letter);
    }

    // Finds a control by the object name set in page(); null for an unknown name or before the
    // page is built.
    QWidget* control(const QString& name) const
    {
        for (QWidget* w : m_coloured)
            if (w->objectName() == name)
                return w;
        for (QComboBox* c : m_combos)
            if (c->objectName() == name)
                return c;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Acts on the release of any mouse button and returns false, so the control still gets the
        // event itself.
        if (e->type() == QEvent::MouseButtonRelease)
            for (int i = 0; i < m_coloured.size(); ++i)
                if (watched == m_coloured[i] && m_coloured[i]->isEnabled()) {
                    click(i);
                    return false;
                }
        return false;
    }

private:
    // Marks the tab for saveWithOthers(). The mark stays when the user returns to the loaded
    // value; a save, load or clear removes it.
    void edited()
    {
        m_touched = true;
        f.ShowUnlock(tab());
    }

    void click(int i)
    {
        // The result moves on first, so that the comment rule below judges the new caption and not
        // the old one.
        cycleColoured(m_coloured[i], m_lists[i]);
        const ColouredField& c = m_member.coloured[i];
        if (c.negativeOption)
            negativeComment(i, controlText(m_coloured[i]), QLatin1String(c.negativeOption),
                            QLatin1String(c.negativeText));
        edited();
    }

    // A negative GDH or PCR result adds the laboratory's comment once. When
    // the same clicks move the result on from negative, the comment they
    // added goes again: it would otherwise stand beside a positive result.
    void negativeComment(int i, const QString& caption, const QString& option, const QString& rule)
    {
        trap(MicroScreenModule, QStringLiteral("NegativeComment"), [&] {
            // Without a configured text the rule is off, for adding and for taking back.
            const QString text = GetOptionSetting(option, QString());
            if (text.isEmpty())
                return;
            // The caption has to contain the rule text, in any case: "Toxin Negative" meets the
            // PCR rule "TOXIN NEGATIVE", plain "Negative" does not.
            if (!caption.toUpper().contains(rule)) {
                const QString added = m_negativeAdded.value(i);
                // Nothing was added by these clicks, so a text the user typed or one stored
                // earlier stays.
                if (added.isEmpty())
                    return;
                m_negativeAdded.remove(i);
                QString comment = f.txtCDiffMSC->toPlainText();
                // Only the exact text is taken out; once the user has reworded it, it is left
                // alone.
                qsizetype at = comment.indexOf(added);
                if (at < 0)
                    return;
                qsizetype length = added.size();
                // With "ab XYZ" and the added text "XYZ", at goes from 3 to 2 and length from 3 to
                // 4, which leaves "ab".
                if (at > 0 && comment.at(at - 1) == QLatin1Char(' ')) { // the blank it was appended after
                    --at;
                    ++length;
                }
                comment.remove(at, length);
                // Refused (the comment changed elsewhere): a later move on
                // from negative takes it back from the comment then shown.
                if (!f.storeRuleComment(QStringLiteral("MICROCDIFF"), comment))
                    m_negativeAdded.insert(i, added);
                return;
            }
            // Already in the comment: it is neither added twice nor recorded, so moving on from
            // negative will not remove it.
            if (f.txtCDiffMSC->toPlainText().contains(text))
                return;
            // Not added (told): a later move on from negative takes nothing back.
            if (f.appendRuleComment(QStringLiteral("MICROCDIFF"), text, QStringLiteral("negative")))
                m_negativeAdded.insert(i, text);
        });
    }

    MemberLayout m_member;
    QWidget* m_page = nullptr;
    // The sample's row as loaded, and what the last save wrote until it is kept.
    LoadedSampleRow m_row;
    std::optional<ColumnValues> m_saving;
    bool m_loadedOnce = false;
    QGroupBox* m_frame = nullptr;
    // Index i means the same field in m_coloured, m_lists and m_member.coloured, and m_combos runs
    // alongside m_member.combos. page() fills them in layout order, and nothing may reorder one
    // alone.
    QList<QWidget*> m_coloured;
    QList<ColourList> m_lists;
    QList<QComboBox*> m_combos;
    bool m_touched = false;
    bool m_storedValue = false;
    // The negative comment each label's clicks added on the sample on show.
    QHash<int, QString> m_negativeAdded;
};

} // namespace SingleTestSectionsFile

std::unique_ptr<MicroSection> CreateSingleTestSection(frmEditMicrobiologyNew& screen, int tab)
{
    for (const SingleTestSectionsFile::MemberLayout& m : SingleTestSectionsFile::members())
        if (m.tab == tab)
            return std::make_unique<SingleTestSectionsFile::SingleTestSection>(screen, m);
    return nullptr;
}

// The cast gives null for a null pointer or a section of another class, so the caller may pass any
// section and has to check the result.
QWidget* SingleTestControl(MicroSection* section, const QString& name)
{
    auto* s = dynamic_cast<SingleTestSectionsFile::SingleTestSection*>(section);
    return s ? s->control(name) : nullptr;
}

} // namespace qv
