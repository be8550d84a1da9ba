// The haematology and coagulation definition screens as a user works them:
// typing ranges, clicking the decimals label, scanning bar codes and adding a
// coagulation test, read back from the tables.
#include "db/Sql.h"
#include "definitions/screens/frmCoagDefinitions.h"
#include "definitions/screens/frmHaemDefinitions.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "screens/ScreenFixture.h"
#include "support/RefuseWrites.h"
#include "support/TestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace qv;

namespace haemcoagscreens_fixture {

namespace tst_haemcoagscreens {
// Default hospital of both row helpers and the value start() puts in HospName[0], so a row
// inserted without a hospital belongs to the site the screens are opened for. Rows of another site
// have to name it, as the tests do with "Site B".
const QString Site = QStringLiteral("Site A");

// A definition row's columns, with `extra` replacing or adding to the defaults.
void overrideColumns(db::Values& v, const db::Values& extra)
{
    // Values are matched by column name, so a column given in both lists ends up once in the
    // INSERT. With the haematology defaults, an extra MaleLow of 10 replaces the 4 in place, while
    // CheckTime, which has no default, is appended.
    for (const auto& [column, value] : extra) {
        bool replaced = false;
        for (auto& pair : v)
            if (pair.first == column) {
                pair.second = value;
                replaced = true;
            }
        if (!replaced)
            v.append({column, value});
    }
}
} // namespace tst_haemcoagscreens

// Inserts one age band of an analyte. Tests lean on the defaults: a MaleHigh of 11 is what they
// expect to find again when a change must not have reached the row. Columns such as Printformat or
// PlausibleHigh are left out of the INSERT unless `extra` names them.
void haemRow(const QString& analyte, int from, int to, const QString& hospital = tst_haemcoagscreens::Site, const db::Values& extra = {})
{
    db::Values v{{"AnalyteName", analyte}, {"AgeFromDays", from}, {"AgeToDays", to}, {"Hospital", hospital},
                 {"MaleLow", 4}, {"MaleHigh", 11}};
    tst_haemcoagscreens::overrideColumns(v, extra);
    db::insert(qvtest::conn(), "HaemTestDefinitions", v);
}

// Inserts one age band of a coagulation test. The bands of a test repeat its code and name, so a
// test with two bands takes two calls. DP starts at 0 and InUse and Printable at 1, which is the
// state the clicks in the tests start from.
void coagRow(const QString& code, const QString& name, int from, int to, const QString& hospital = tst_haemcoagscreens::Site,
             const db::Values& extra = {})
{
    db::Values v{{"Code", code}, {"TestName", name}, {"AgeFromDays", from}, {"AgeToDays", to}, {"Hospital", hospital},
                 {"Units", "secs"}, {"DP", 0}, {"PrintPriority", 1}, {"InUse", 1}, {"Printable", 1}, {"MaleLow", 10}};
    tst_haemcoagscreens::overrideColumns(v, extra);
    db::insert(qvtest::conn(), "CoagTestDefinitions", v);
}

namespace tst_haemcoagscreens {
// Keeps the order shown and any repeated entry, so comparing the result with a list checks sorting
// and duplicates as well as content.
QStringList items(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}
} // namespace tst_haemcoagscreens

// The statement goes to the database as it stands, with no bound values, so callers build it from
// their own literals and test data only.
int count(const QString& sql) { return db::scalar(0, sql).toInt(); }

// Holds the site set-up both test classes share. start() and finish() are plain protected methods,
// not slots, because Qt Test runs private slots as tests; each derived class calls them from its
// own init() and cleanup().
class SiteTest : public QObject {
    Q_OBJECT
protected:
    // Runs before a test inserts its rows, so the clean-up cannot remove them. The text "ratio"
    // added here is also the one the coagulation test later looks up in cmbUnits.
    void start()
    {
        qvtest::clean();
        // The old name has to be read before the next line overwrites it, or finish() would put
        // back the test site.
        m_site = HospName[0];
        HospName[0] = tst_haemcoagscreens::Site;
        addRow("UN", "S", "secs", 1);
        addRow("UN", "R", "ratio", 2);
    }
    // HospName is global and outlives the test. Qt Test calls cleanup() after a failed check too,
    // so the name is put back either way.
    void finish() { HospName[0] = m_site; }

private:
    QString m_site;
};

} // namespace haemcoagscreens_fixture
using namespace haemcoagscreens_fixture;

// Each test inserts its rows first and opens the screen afterwards, then works the widgets and
// reads the result back from the table with its own queries instead of trusting what the screen
// shows.
class TestHaemDefinitionsScreen : public SiteTest {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so no case sees
    // rows left by the one before.
    void init() { start(); }
    void cleanup() { finish(); }

    void opensOnThisSitesFirstAnalyte()
    {
        haemRow("WBC", 0, 365);
        // Only the second band stores decimals. The label is expected to read 1, not 2, which
        // shows that the screen opens on the first band.
        haemRow("WBC", 366, 43830, tst_haemcoagscreens::Site, {{"Printformat", "2"}});
        haemRow("RBC", 0, 43830, "Site B");
        auto f = openScreen<frmHaemDefinitions>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Haematology Definitions"));
        QCOMPARE(tst_haemcoagscreens::items(f->lstParameter), QStringList{"WBC"});
        // The second tab must be hidden when the screen opens.
        QVERIFY(!f->SSTab1->isTabVisible(1));
        QCOMPARE(f->bands().size(), 2);
        // No decimals stored shows one.
        QCOMPARE(f->lDP->text(), QString("1"));
        // haemRow() gave no PlausibleHigh, so 9999 is what the box shows for a band without an
        // upper plausible limit.
        QCOMPARE(f->tPlausibleHigh->text(), QString("9999"));
        QCOMPARE(f->tTestName->text(), QString("WBC"));
    }

    // A limit typed key by key is saved once, when its box is left: no
    // beginning of it ("1", "12") is ever stored or stamped.
    void typedLimitSavesTheBandOnceLeftAndAddsAStamp()
    {
        // The check time starts at 3 so that the 1 expected at the end can only come from the
        // save.
        haemRow("WBC", 0, 365, tst_haemcoagscreens::Site, {{"CheckTime", 3}});
        // The same analyte and age band at another site: an update that forgot the hospital would
        // change this row too, and the check on Site B below would fail.
        haemRow("WBC", 0, 365, "Site B");
        auto f = openScreen<frmHaemDefinitions>();
        f->tMaleHigh->clear();
        // keyClicks sends one key at a time, so the box passes through "1", "12" and "12." before
        // it holds 12.5. The next two checks run before Return and must still find 11 and no
        // stamp.
        QTest::keyClicks(f->tMaleHigh, "12.5");
        QCOMPARE(db::scalar(0, "SELECT MaleHigh FROM HaemTestDefinitions WHERE Hospital = 'Site A'").toDouble(), 11.0);
        QCOMPARE(count("SELECT COUNT(*) FROM UPDATEs WHERE upd = 'HaemTest'"), 0);
        // Return finishes the edit, and this is the moment the limit is expected to be written.
        // One edit gives exactly one stamp, however many keys were pressed.
        QTest::keyClick(f->tMaleHigh, Qt::Key_Return);
        QCOMPARE(count("SELECT COUNT(*) FROM UPDATEs WHERE upd = 'HaemTest'"), 1);
        QCOMPARE(db::scalar(0, "SELECT MaleHigh FROM HaemTestDefinitions WHERE Hospital = 'Site A'").toDouble(), 12.5);
        QCOMPARE(db::scalar(0, "SELECT MaleHigh FROM HaemTestDefinitions WHERE Hospital = 'Site B'").toDouble(), 11.0);
        // The stamp is compared with the clock allowing two minutes either way, since the save and
        // this check do not happen at the same instant.
        const QDateTime stamp = db::scalar(0, "SELECT MAX(dtime) FROM UPDATEs").toDateTime();
        QVERIFY2(stamp.isValid() && qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 120, qPrintable(stamp.toString()));
        // An empty check time saves 1; an empty plausible box is no limit.
        f->tPlausibleLow->setText(QString());
        f->txtCheckTime->setText(QString());
        // QLineEdit sends textEdited only for a user's typing, not for setText(), so the test
        // sends the signal itself to make the change count as typed.
        emit f->txtCheckTime->textEdited(QString());
        QTest::keyClick(f->txtCheckTime, Qt::Key_Return);
        // The row was inserted without PlausibleLow, so the null shows that saving the check time
        // did not write the empty plausible box as 0.
        const db::Row r = db::rows(0, "SELECT CheckTime, PlausibleLow FROM HaemTestDefinitions WHERE Hospital = 'Site A'").first();
        QCOMPARE(r["CheckTime"].toInt(), 1);
        QVERIFY(r["PlausibleLow"].isNull());
    }

    // Each change writes its own column over the value the screen showed: a
    // limit on the band shown alone, the decimals on every band; what another
    // workstation stored in other columns stays, and a column it changed
    // meanwhile is refused with one sentence.
    void eachChangeWritesOnlyItsColumn_data()
    {
        // "elsewhere" names the column set to 77 behind the open screen, "check" is a WHERE
        // condition on the rows afterwards, and "rows" is how many must meet it.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("refused");
        QTest::newRow("a limit typed; another limit changed elsewhere stays")
            << "limit" << "FemaleLow" << "MaleLow = 5 AND FemaleLow = 77 AND AgeToDays = 365" << 1 << false;
        // The outside update has no WHERE clause and reaches both bands, so after the refusal both
        // still hold 77 and two rows are expected.
        QTest::newRow("a limit typed over one changed elsewhere is refused")
            << "limit" << "MaleLow" << "MaleLow = 77" << 2 << true;
        // The screen shows 1 decimal, so one click makes it 2. Both bands must have the new
        // Printformat and keep the 77 in vward.
        QTest::newRow("decimals go to every band; View on Ward elsewhere stays")
            << "decimals" << "vward" << "Printformat = '2' AND vward = 77" << 2 << false;
    }
    void eachChangeWritesOnlyItsColumn()
    {
        QFETCH(QString, change);
        QFETCH(QString, elsewhere);
        QFETCH(QString, check);
        QFETCH(int, rows);
        QFETCH(bool, refused);
        haemRow("WBC", 0, 365, tst_haemcoagscreens::Site, {{"Printformat", "1"}});
        haemRow("WBC", 366, 43830, tst_haemcoagscreens::Site, {{"Printformat", "1"}});
        // The screen must be open before the outside update below, so that it still holds the old
        // values when the user makes the change. Opened later, it would load the 77 and there
        // would be no conflict.
        auto f = openScreen<frmHaemDefinitions>();
        // Names come from the rows above.
        db::exec(0, "UPDATE HaemTestDefinitions SET " + elsewhere + " = 77");
        // The answer is queued before the change because a refusal shows its message in the middle
        // of the save. In the cases that succeed no such message is expected.
        BoxHook::push(vbOK);
        if (change == QLatin1String("limit")) {
            f->tMaleLow->setText("5");
            emit f->tMaleLow->textEdited("5");
            QTest::keyClick(f->tMaleLow, Qt::Key_Return);
        } else {
            f->lDP_Click();
        }
        QCOMPARE(BoxHook::last().text.startsWith("The definition of WBC was changed at another workstation"), refused);
        QCOMPARE(count("SELECT COUNT(*) FROM HaemTestDefinitions WHERE " + check), rows);
        // A refused change leaves no stamp either, so UPDATEs has a row only when something was
        // written.
        QCOMPARE(count("SELECT COUNT(*) FROM UPDATEs WHERE upd = 'HaemTest'"), refused ? 0 : 1);
    }

    void decimalsOfOneBandSetEveryBand()
    {
        haemRow("WBC", 0, 365, tst_haemcoagscreens::Site, {{"Printformat", "3"}});
        haemRow("WBC", 366, 43830);
        auto f = openScreen<frmHaemDefinitions>();
        // Row 2 of the grid is the second band, which stores no decimals. The label going to 1
        // rather than 3 shows that it follows the selected band.
        f->g->clickCell(2, 1);
        QCOMPARE(f->lDP->text(), QString("1"));
        f->lDP_Click();
        QCOMPARE(f->lDP->text(), QString("2"));
        // The click is made on the second band, yet the first band's 3 must become 2 as well:
        // decimals belong to the analyte, not to one band.
        QCOMPARE(count("SELECT COUNT(*) FROM HaemTestDefinitions WHERE Printformat = '2'"), 2);
        f->chkWard->click();
        QCOMPARE(count("SELECT COUNT(*) FROM HaemTestDefinitions WHERE vward = 1"), 2);
        // The label stands at 2, so two clicks take it to 3 and then round to 0.
        f->lDP_Click();
        f->lDP_Click();
        QCOMPARE(f->lDP->text(), QString("0"));
    }
};

namespace haemcoagscreens_fixture {
namespace tst_haemcoagscreens {
// Types `text` into the named range box of the screen's first band; returns the
// band row's column as stored.
template <class Form>
QVariant typeIntoRange(const QString& table, const QString& box, const QString& column, const QString& text)
{
    // The screen is opened here, after the caller has inserted its rows, and is still open when
    // the column is read back, so the value comes from the edit and not from closing the form.
    auto f = openScreen<Form>();
    // The box is found by its object name, which lets one function serve both forms. The word
    // `template` is required because the type of `f` depends on Form.
    auto* e = f->template findChild<QLineEdit*>(box);
    if (!e)
        return QStringLiteral("no box %1").arg(box);
    e->setText(text);
    emit e->textEdited(text);
    QTest::keyClick(e, Qt::Key_Return);
    // Names come from the test's own rows.
    const db::Field v = db::scalar(0, "SELECT " + column + " FROM " + table + " WHERE Hospital = ?", {Site});
    // A null stays an invalid QVariant, which keeps "no limit" apart from a stored 0. Numbers
    // become double so that both tables compare alike.
    return v.isNull() ? QVariant() : QVariant(v.toDouble());
}
} // namespace tst_haemcoagscreens
} // namespace haemcoagscreens_fixture

// Besides the coagulation screen this class covers the form that adds a test and
// CheckNewCoagTest(), and it runs the range box cases for haematology too, because both screens
// are held to the same rules there.
class TestCoagDefinitionsScreen : public SiteTest {
    Q_OBJECT
private slots:
    void init() { start(); }
    void cleanup() { finish(); }

    // A range box stores the number shown or nothing: a text that is not a
    // number leaves the stored limit, and an emptied plausible box is no
    // limit rather than 0, which would mark every result implausible.
    void rangeBoxStoresWhatItShows_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        // An invalid QVariant here means the column must be null afterwards.
        QTest::addColumn<QVariant>("stored");
        // The same five cases are added for each department, ten data rows in all, with the
        // department in the row's name so that a failure tells which screen it was.
        for (const char* dept : {"coagulation", "haematology"}) {
            const QString d = QLatin1String(dept);
            QTest::addRow("%s plausible high emptied", dept) << d << "tPlausibleHigh" << "PlausibleHigh" << "" << QVariant();
            QTest::addRow("%s plausible high not a number", dept)
                << d << "tPlausibleHigh" << "PlausibleHigh" << "abc" << QVariant(50.0);
            // A decimal comma does not count as a number: "4,5" is neither read as 4.5 nor cut to
            // 4, and the stored 10 stays.
            QTest::addRow("%s normal limit not a number", dept) << d << "tMaleLow" << "MaleLow" << "4,5" << QVariant(10.0);
            QTest::addRow("%s normal limit typed", dept) << d << "tMaleLow" << "MaleLow" << "4.5" << QVariant(4.5);
            // An emptied normal limit is stored as 0, unlike an emptied plausible limit, which
            // becomes null.
            QTest::addRow("%s normal limit emptied", dept) << d << "tMaleLow" << "MaleLow" << "" << QVariant(0.0);
        }
    }
    void rangeBoxStoresWhatItShows()
    {
        QFETCH(QString, department);
        QFETCH(QString, box);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QVariant now;
        if (department == QLatin1String("coagulation")) {
            // The starting values 50 and 10 are the ones the "not a number" cases expect to find
            // again, so they must change together with the data rows.
            coagRow("1", "PT", 0, 43830, tst_haemcoagscreens::Site, {{"PlausibleHigh", 50}, {"MaleLow", 10}});
            now = tst_haemcoagscreens::typeIntoRange<frmCoagDefinitions>("CoagTestDefinitions", box, column, typed);
        } else {
            haemRow("WBC", 0, 43830, tst_haemcoagscreens::Site, {{"PlausibleHigh", 50}, {"MaleLow", 10}});
            now = tst_haemcoagscreens::typeIntoRange<frmHaemDefinitions>("HaemTestDefinitions", box, column, typed);
        }
        if (stored.isNull())
            QVERIFY2(now.isNull(), qPrintable(now.toString()));
        else
            QCOMPARE(now.toDouble(), stored.toDouble());
    }

    // While a range box holds a text that is not a number, a later change
    // is not stored and the user is told why each time, never left thinking
    // it was stored.
    void laterChangesWaitForARangeBoxThatIsNotANumber_data()
    {
        QTest::addColumn<QString>("department");
        QTest::addColumn<QString>("change");
        // The column the change would write if it were not held back. It is read before and after
        // to show that it stayed the same.
        QTest::addColumn<QString>("column");
        QTest::newRow("coagulation decimals") << "coagulation" << "decimals" << "DP";
        QTest::newRow("coagulation printable") << "coagulation" << "printable" << "Printable";
        QTest::newRow("coagulation print priority") << "coagulation" << "priority" << "PrintPriority";
        QTest::newRow("haematology decimals") << "haematology" << "decimals" << "Printformat";
        QTest::newRow("haematology View on Ward") << "haematology" << "ward" << "vward";
    }
    void laterChangesWaitForARangeBoxThatIsNotANumber()
    {
        QFETCH(QString, department);
        QFETCH(QString, change);
        QFETCH(QString, column);
        const bool coag = department == QLatin1String("coagulation");
        const QString table = coag ? "CoagTestDefinitions" : "HaemTestDefinitions";
        // Printable and vward start at 0, so a click on either box would store a different value
        // if it got through, and the comparison with `before` would notice.
        if (coag)
            coagRow("1", "PT", 0, 43830, tst_haemcoagscreens::Site, {{"MaleLow", 10}, {"PrintPriority", 3}, {"Printable", 0}});
        else
            haemRow("WBC", 0, 43830, tst_haemcoagscreens::Site, {{"MaleLow", 10}, {"vward", 0}});
        // The table name comes from the rows above.
        const QString before = db::scalar(0, "SELECT " + column + " FROM " + table).toString();
        // The two forms have different types, so each has its own pointer and the one not in use
        // stays null. Both live to the end of the test because maleLow points into the open form.
        std::unique_ptr<frmCoagDefinitions> c;
        std::unique_ptr<frmHaemDefinitions> h;
        QLineEdit* maleLow = nullptr;
        if (coag) {
            c = openScreen<frmCoagDefinitions>();
            maleLow = c->tMaleLow;
        } else {
            h = openScreen<frmHaemDefinitions>();
            maleLow = h->tMaleLow;
        }
        // The first answer is for the message shown when the box is left. The later change must
        // bring the message up again, so a second answer is queued before it.
        BoxHook::push(vbOK);
        maleLow->setText("abc");
        emit maleLow->textEdited("abc");
        QTest::keyClick(maleLow, Qt::Key_Return);
        QCOMPARE(BoxHook::last().text, QString("abc is not a number"));
        BoxHook::push(vbOK);
        if (change == QLatin1String("decimals"))
            coag ? c->lDP_Click() : h->lDP_Click();
        else if (change == QLatin1String("printable"))
            c->cPrintable->click();
        else if (change == QLatin1String("priority"))
            c->upPP->setValue(c->upPP->value() + 1);
        else
            h->chkWard->click();
        QCOMPARE(BoxHook::last().text, QString("abc is not a number"));
        QCOMPARE(db::scalar(0, "SELECT " + column + " FROM " + table).toString(), before);
        // The text must not have replaced the limit either: 10 is the value the row was inserted
        // with.
        QCOMPARE(db::scalar(0, "SELECT MaleLow FROM " + table).toDouble(), 10.0);
    }

    // PT has three rows, two here and one at Site B. The name must appear once in the list, and
    // only the two bands of this site may be loaded.
    void eachNameOnceAndThisSitesBands()
    {
        coagRow("1", "PT", 0, 43830, "Site B");
        coagRow("1", "PT", 0, 365);
        coagRow("1", "PT", 366, 43830);
        // With print priority 2 against the default 1 of PT, APTT is expected second, so the list
        // is not in alphabetical order.
        coagRow("2", "APTT", 0, 43830, tst_haemcoagscreens::Site, {{"PrintPriority", 2}});
        auto f = openScreen<frmCoagDefinitions>();
        QCOMPARE(f->windowTitle(), QString("Quorvane - Coagulation Definitions"));
        QCOMPARE(tst_haemcoagscreens::items(f->lstParameter), (QStringList{"PT", "APTT"}));
        QCOMPARE(f->bands().size(), 2);
        QCOMPARE(f->tCode->text(), QString("1"));
        // A band at two sites: only this site's row changes.
        f->tMaleLow->clear();
        QTest::keyClicks(f->tMaleLow, "11");
        QTest::keyClick(f->tMaleLow, Qt::Key_Return);
        QCOMPARE(db::scalar(0, "SELECT MaleLow FROM CoagTestDefinitions WHERE Hospital = 'Site A' AND AgeToDays = 365").toDouble(),
                 11.0);
        QCOMPARE(db::scalar(0, "SELECT MaleLow FROM CoagTestDefinitions WHERE Hospital = 'Site B'").toDouble(), 10.0);
    }

    void decimalsCycleAndEverythingIsSavedAtOnce()
    {
        coagRow("1", "PT", 0, 365, tst_haemcoagscreens::Site, {{"CheckTime", 3}});
        // The second band belongs to another site on purpose. The counts of 2 below show that
        // settings of the whole test, such as decimals, check time, delta limit and units, reach
        // its rows at both sites, while a range limit stays within one.
        coagRow("1", "PT", 366, 43830, "Site B", {{"CheckTime", 3}});
        auto f = openScreen<frmCoagDefinitions>();
        QList<int> seen;
        // Starting from 0, four clicks give 1, 2, 3 and then 0 again. The table is read after each
        // click, so each step must already be saved.
        for (int i = 0; i < 4; ++i) {
            f->lDP_Click();
            seen << db::scalar(0, "SELECT MAX(DP) FROM CoagTestDefinitions").toInt();
        }
        QCOMPARE(seen, (QList<int>{1, 2, 3, 0}));
        // MAX(DP) would hide a row that had stayed behind at a lower value, so this checks that
        // both rows went through the whole cycle.
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE DP = 0"), 2);
        f->txtCheckTime->setText(QString());
        emit f->txtCheckTime->textEdited(QString());
        QTest::keyClick(f->txtCheckTime, Qt::Key_Return);
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE CheckTime = 1"), 2);

        // A delta limit that is not a number writes nothing.
        f->tdelta->setText("5");
        emit f->tdelta->textEdited("5");
        QTest::keyClick(f->tdelta, Qt::Key_Return);
        f->tdelta->setText("12a");
        emit f->tdelta->textEdited("12a");
        QTest::keyClick(f->tdelta, Qt::Key_Return);
        // Both rows must still have the 5 saved before: "12a" is neither cut to 12 nor stored as
        // 0.
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE DeltaLimit = 5"), 2);
        f->tdelta->setText("5");

        // Units chosen from the list are saved at once: Exit next must not lose them.
        f->cmbUnits->setCurrentIndex(f->cmbUnits->findText("ratio"));
        // QComboBox sends activated only when the user picks an entry, not for setCurrentIndex(),
        // so the test sends it as the click would.
        emit f->cmbUnits->activated(f->cmbUnits->currentIndex());
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE Units = 'ratio'"), 2);
        f->oDelta->click();
        // Saving the delta setting must leave the units chosen just before in place.
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE Units = 'ratio' AND DoDelta = 1"), 2);

        // The prompt that opens on the click is cancelled. The label keeps "BC", and both rows are
        // expected to hold it afterwards.
        BoxHook::pushCancel();
        f->lblBarCode->setText("BC");
        f->lblBarCode_Click();
        QCOMPARE(f->lblBarCode->text(), QString("BC"));
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE BarCode = 'BC'"), 2);
    }

    // Each change writes its own column over the value the screen showed: a
    // limit on the band shown alone, a specific on every band of the test;
    // columns nobody changed keep what another workstation stored, and a
    // column changed there meanwhile is refused with one sentence.
    void eachChangeWritesOnlyItsColumn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("elsewhere");  // set to 77 at another workstation after opening
        QTest::addColumn<QString>("check");      // what the rows hold after
        QTest::addColumn<bool>("refused");
        // MaleLow 4 must be on the 0 to 365 band alone, which is why the condition names
        // AgeToDays, while the 77 set outside survives in MaleHigh.
        QTest::newRow("a limit typed; another limit changed elsewhere stays")
            << "limit" << "MaleHigh" << "MaleLow = 4 AND MaleHigh = 77 AND AgeToDays = 365" << false;
        QTest::newRow("a limit typed over one changed elsewhere is refused")
            << "limit" << "MaleLow" << "MaleLow = 77 AND AgeToDays = 365" << true;
        QTest::newRow("decimals go to every band, the print priority elsewhere stays")
            << "decimals" << "PrintPriority" << "DP = 2 AND PrintPriority = 77" << false;
        // The screen showed 1 and the table now holds 77. The click must not write 2 over it, so
        // both bands keep the 77.
        QTest::newRow("decimals over decimals changed elsewhere are refused")
            << "decimals" << "DP" << "DP = 77" << true;
    }
    void eachChangeWritesOnlyItsColumn()
    {
        QFETCH(QString, change);
        QFETCH(QString, elsewhere);
        QFETCH(QString, check);
        QFETCH(bool, refused);
        coagRow("1", "PT", 0, 365, tst_haemcoagscreens::Site, {{"DP", 1}, {"MaleLow", 10}, {"MaleHigh", 20}});
        coagRow("1", "PT", 366, 43830, tst_haemcoagscreens::Site, {{"DP", 1}, {"MaleLow", 10}, {"MaleHigh", 20}});
        auto f = openScreen<frmCoagDefinitions>();
        // The limit cases count on the 0 to 365 band being the selected one, so this is checked
        // before anything is typed.
        QCOMPARE(f->selectedBand(), 0);
        // Names come from the rows above.
        db::exec(0, "UPDATE CoagTestDefinitions SET " + elsewhere + " = 77");
        BoxHook::push(vbOK);
        if (change == QLatin1String("limit")) {
            f->tMaleLow->setText("4");
            emit f->tMaleLow->textEdited("4");
            QTest::keyClick(f->tMaleLow, Qt::Key_Return);
        } else {
            f->lDP_Click();
        }
        QCOMPARE(BoxHook::last().text.startsWith("The definition of PT was changed at another workstation"), refused);
        // A limit case names one band in its condition and so matches one row, while decimals
        // apply to both bands.
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE " + check),
                 change == QLatin1String("limit") ? 1 : 2);
        // The other band's limits are untouched by a limit typed.
        if (change == QLatin1String("limit") && !refused)
            QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE MaleLow = 10 AND AgeFromDays = 366"), 1);
    }

    void anotherCodeInTheBoxReachesNoOtherTest()
    {
        coagRow("1", "PT", 0, 43830);
        coagRow("2", "APTT", 0, 43830, tst_haemcoagscreens::Site, {{"PrintPriority", 2}});
        auto f = openScreen<frmCoagDefinitions>();
        // "2" is the code of APTT while PT is the test shown. The click on the In Use box must
        // switch off neither test, and PT must keep its own code.
        f->tCode->setText("2");
        f->chkInuse->click();
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE InUse = 0"), 0);
        QCOMPARE(db::scalar(0, "SELECT Code FROM CoagTestDefinitions WHERE TestName = 'PT'").toString(), QString("1"));
    }

    // A code that is not a number, left by Escape: the form asks before it
    // closes; Cancel keeps it, No closes adding nothing, Yes is refused with
    // the word and keeps the form.
    void escapeWithACodeThatIsNotANumberAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        // An empty text means that no particular last message is expected.
        QTest::addColumn<QString>("last");
        QTest::newRow("Cancel keeps the form") << int(vbCancel) << false << "";
        QTest::newRow("No closes it") << int(vbNo) << true << "";
        QTest::newRow("Yes is refused") << int(vbYes) << false << "Code must be Numeric";
    }
    void escapeWithACodeThatIsNotANumberAsks()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QString, last);
        auto f = openScreen<frmAddCoagTest>();
        f->txtCode->setFocus();
        QTest::keyClicks(f->txtCode, "abc");
        f->txtTestName->setText("Fibrinogen");
        // Boxes may already have been shown, so this count is the index of the first one that
        // Escape brings up.
        const qsizetype before = BoxHook::shown().size();
        // The first answer goes to the save question. The two OKs are spares for messages that may
        // follow, such as the refusal after Yes.
        BoxHook::push(answer);
        BoxHook::push(vbOK);
        BoxHook::push(vbOK);
        QTest::keyClick(f->txtCode, Qt::Key_Escape);
        QVERIFY(BoxHook::shown().size() > before);
        QVERIFY(BoxHook::shown().at(before).text.endsWith("Save?"));
        // The form counts as closed when it is unloaded or merely hidden.
        QCOMPARE(f->isUnloaded() || !f->isVisible(), closed);
        if (!last.isEmpty())
            QCOMPARE(BoxHook::last().text, last);
        // The test inserts no rows of its own, so an empty table shows that none of the three
        // answers added the test.
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions"), 0);
    }

    void addingChecksAndWritesBothRowsOrNone()
    {
        coagRow("10", "PT", 0, 365);
        coagRow("10", "PT", 366, 43830);
        auto f = openScreen<frmAddCoagTest>();
        // The two PT rows and one row more make 3.
        QCOMPARE(f->grdCoag->rows(), 3);
        // Units never chosen are none, not a word the box opened with.
        QVERIFY(f->cmbUnits->currentText().isEmpty());
        BoxHook::push(vbOK);
        f->txtCode->setText("11");
        f->txtTestName->setText("Test");
        f->cmdSave_Click();
        QCOMPARE(BoxHook::last().text, QString("SELECT Units."));
        BoxHook::reset();
        // Each case spoils one field and keeps the others valid, so the message shows which check
        // stopped the save. Blanks count as empty for the name and the units, and code 10 is taken
        // by the PT rows above.
        for (const auto& [code, name, units, message] :
             {std::tuple{"ab", "Test", "secs", "Code must be Numeric"}, std::tuple{"", "Test", "secs", "Enter Code."},
              std::tuple{"11", " ", "secs", "Enter Test Name."},
              std::tuple{"11", "Test", "", "SELECT Units."}, std::tuple{"11", "Test", "  ", "SELECT Units."},
              std::tuple{"10", "Test", "secs", "Code already used."}}) {
            BoxHook::push(vbOK);
            BoxHook::push(vbOK);
            f->txtCode->setText(code);
            f->txtTestName->setText(name);
            f->cmbUnits->setEditText(units);
            f->cmdSave_Click();
            QCOMPARE(BoxHook::last().text, QString(message));
            BoxHook::reset();
        }
        {
            // Lets the definition row through but makes the INSERT into Coagtranslation fail while
            // this block lasts. The save then has to take back the first row as well, or a test
            // would exist without its analyser code.
            RefuseWrites refuse("Coagtranslation", "INSERT");
            f->txtCode->setText("11");
            f->txtTestName->setText("Fibrinogen");
            f->cmbUnits->setEditText("g/L");
            f->txtAnalyser->setText("FIB");
            f->cmdSave_Click();
        }
        QCOMPARE(count("SELECT COUNT(*) FROM CoagTestDefinitions WHERE Code = '11'"), 0);
        // After the failed save the form stays open with its entries, so the second save below
        // repeats it without typing anything again.
        QVERIFY(!f->isUnloaded());
        f->cmdSave_Click();
        QVERIFY(f->isUnloaded());
        // The form never asked for these values: a new test starts with one band up to 43830 days,
        // an upper limit of 9999, in use, printable and at this site.
        const db::Row r = db::rows(0, "SELECT * FROM CoagTestDefinitions WHERE Code = '11'").first();
        QCOMPARE(r["AgeToDays"].toInt(), 43830);
        QCOMPARE(r["MaleHigh"].toDouble(), 9999.0);
        QCOMPARE(r["InUse"].toInt(), 1);
        QCOMPARE(r["Printable"].toInt(), 1);
        QCOMPARE(r["Hospital"].toString(), tst_haemcoagscreens::Site);
        // The text typed as analyser code is stored as trancode under the new test's code and
        // units.
        QCOMPARE(db::scalar(0, "SELECT trancode FROM Coagtranslation WHERE Code = '11' AND Units = 'g/L'").toString(),
                 QString("FIB"));
    }

    // Results are found by their code alone: two tests never share one.
    void aUsedCodeIsRefusedWhateverTheUnits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("message");
        QTest::newRow("the same code and units") << "10" << "secs" << "Code already used.";
        QTest::newRow("the same code in other units") << "10" << "ratio" << "Code already used.";
        // The third row inserted below has the code "PT", so "pt" must be found as used whatever
        // its case.
        QTest::newRow("the code in lower case") << "pt" << "ratio" << "Code already used.";
        QTest::newRow("a code not in use") << "11" << "ratio" << "";
    }
    void aUsedCodeIsRefusedWhateverTheUnits()
    {
        QFETCH(QString, code);
        QFETCH(QString, units);
        QFETCH(QString, message);
        coagRow("10", "PT", 0, 365);
        coagRow("10", "PT", 366, 43830);
        coagRow("PT", "PT Old", 0, 43830);
        // An empty message means that the code is free. The name "PT2" belongs to none of the
        // rows, so only the code can cause a refusal.
        QCOMPARE(CheckNewCoagTest(code, "PT2", units), message);
    }

    // An older database may hold two tests on one code ("5": PT in seconds,
    // PT2 a ratio): saving one test's settings leaves the other's as they are.
    void savingOneTestLeavesAnotherOnItsCodeAlone()
    {
        coagRow("5", "PT", 0, 43830, tst_haemcoagscreens::Site, {{"PrintPriority", 1}});
        // The settings of PT2 differ from those of PT, so a save that selected rows by code alone
        // would show up as a changed value here.
        coagRow("5", "PT2", 0, 43830, tst_haemcoagscreens::Site,
                {{"PrintPriority", 3}, {"Units", "ratio"}, {"DP", 1}, {"DeltaLimit", 7}, {"BarCode", "R2"}});
        auto f = openScreen<frmCoagDefinitions>();
        QCOMPARE(tst_haemcoagscreens::items(f->lstParameter), (QStringList{"PT", "PT2"}));
        QCOMPARE(f->tCode->text(), QString("5"));
        f->lDP_Click();
        f->tdelta->setText("2");
        emit f->tdelta->textEdited("2");
        QTest::keyClick(f->tdelta, Qt::Key_Return);
        // Rows are picked by name because code 5 fits both tests. PT must have the new delta limit
        // of 2 and PT2 must keep its 7.
        const db::Row pt = db::rows(0, "SELECT * FROM CoagTestDefinitions WHERE TestName = 'PT'").first();
        QCOMPARE(pt["DeltaLimit"].toDouble(), 2.0);
        const db::Row pt2 = db::rows(0, "SELECT * FROM CoagTestDefinitions WHERE TestName = 'PT2'").first();
        QCOMPARE(pt2["Units"].toString(), QString("ratio"));
        QCOMPARE(pt2["DP"].toInt(), 1);
        QCOMPARE(pt2["DeltaLimit"].toDouble(), 7.0);
        QCOMPARE(pt2["PrintPriority"].toInt(), 3);
        QCOMPARE(pt2["BarCode"].toString(), QString("R2"));
    }
};

// The moc include below has to stay after the classes, because the code it brings in needs their
// full definitions. Without it the Q_OBJECT classes of this source file would not link.
QV_TEST(TestHaemDefinitionsScreen)
QV_TEST(TestCoagDefinitionsScreen)
#include "tst_haemcoagscreens.moc"
