// Look-ups of the reference tables and each user's recently used samples.
#include "db/Sql.h"
#include "db/schema/Schema.h"
#include "frame/core/Clock.h"
#include "frame/core/Globals.h"
#include "frame/core/basShared.h"
#include "frame/widgets/basSharedScreen.h"
#include "support/TestSupport.h"
#include <QComboBox>
#include <QListWidget>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

namespace {

// Checks the table look-ups, the boxes filled from them and the recently used sample list against
// real rows in database 0. The small insert functions here put in the rows, a test then calls the
// qv function and compares its answer, and errors() shows whether a failure was logged. Both test
// classes clean up in init(), and the expected counts rely on that. The recently used tests also
// share the global user code and a hand-driven clock, which must be set before a sample is
// recorded.
void addList(const QString& type, const QString& code, const QString& text, const QVariant& order, int inUse = 1)
{
    db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES (?, ?, ?, ?, ?)",
             {type, code, text, order, inUse});
}

// Table and column names cannot be bound as parameters, so they are placed in the statement text,
// while the values are bound. A non-empty extra adds one more column: with "Fax" the insert names
// six columns and binds extraValue last. The order is a QVariant so that a test can pass a null.
void addSource(const QString& table, const QString& code, const QString& text, const QString& hospital,
               const QVariant& order, int inUse = 1, const QString& extra = {}, const QString& extraValue = {})
{
    if (extra.isEmpty())
        db::exec(0, QStringLiteral("INSERT INTO %1 (Code, Text, HospitalCode, ListOrder, InUse) VALUES (?, ?, ?, ?, ?)")
                        .arg(table),
                 {code, text, hospital, order, inUse});
    else
        db::exec(0,
                 QStringLiteral("INSERT INTO %1 (Code, Text, HospitalCode, ListOrder, InUse, %2) VALUES (?, ?, ?, ?, ?, ?)")
                     .arg(table, extra),
                 {code, text, hospital, order, inUse, extraValue});
}

namespace tst_shared {
// Counts the log entries of one procedure. The tests expect exact totals, so the log has to be
// empty when a test starts.
int errors(const QString& procedure)
{
    return db::scalar(0, "SELECT COUNT(*) FROM ErrorLog WHERE ProcedureName = ?", {procedure}).toInt();
}
} // namespace tst_shared

QStringList items(const QComboBox& c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out.append(c.itemText(i));
    return out;
}

// Two hospitals with GPs, clinicians and wards.
void hospitals()
{
    // The HO entries link a hospital's name to its code. The source rows carry the code "DR",
    // while the look-ups are called with the name "Dranwick".
    addList("HO", "DR", "Dranwick", 1);
    addList("HO", "BR", "Brenlow", 2);
    // The list order runs against the order of insertion (G1 has 2, G2 has 1), so a box that
    // ignored ListOrder would show up in sourceBoxes().
    addSource("GPs", "G1", "Dr Ann O'Hara", "DR", 2, 1, "Addr0", "Main Street");
    addSource("GPs", "G2", "Dr Brian Kelly", "DR", 1, 1, "Addr0", "Quay Road");
    addSource("GPs", "G3", "Dr Old Retired", "DR", 3, 0, "Addr0", "Gone Lane");
    addSource("GPs", "G9", "Dr Brenlow Only", "BR", 1);
    addSource("Clinicians", "C1", "Mr Ciaran Walsh", "DR", 1);
    addSource("Clinicians", "C2", "Ms Deirdre Nolan", "DR", 2);
    // The same clinician code exists at both hospitals, so a look-up by C2 is right only when it
    // also honours the hospital.
    addSource("Clinicians", "C2", "Ms Deirdre Nolan (Brenlow)", "BR", 1);
    // The blanks at the end are deliberate: look-ups and boxes are expected to work with "Medical
    // 1" without them.
    addSource("Wards", "W1", "Medical 1  ", "DR", 2, 1, "Fax", "021 555 0101");
    addSource("Wards", "W2", "Surgical", "DR", 1, 1, "Fax", "");
}

} // namespace

class TestSharedLookups : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each data row too, so the data-driven tests can insert their
    // rows anew each time without piling up duplicates.
    void init() { qvtest::clean(); }

    void codeLists()
    {
        addList("DE", "NB", "No blood taken", 2);
        addList("DE", "QT", "Patient's own sample", 1);
        addList("DE", "OU", "Old use", 3, 0);
        // A code is found by its text (any case), a text by its code; neither
        // gives back what it was asked when there is no entry.
        QCOMPARE(qv::ListCodeFor("DE", "no blood taken"), QStringLiteral("NB"));
        // The apostrophe would break a statement that had the text pasted between quotes.
        QCOMPARE(qv::ListCodeFor("DE", "Patient's own sample"), QStringLiteral("QT"));
        QCOMPARE(qv::ListCodeFor("DE", "Not on the list"), QString());
        QCOMPARE(qv::ListCodeFor("CD", "No blood taken"), QString());
        QCOMPARE(qv::ListText("de", "qt"), QStringLiteral("Patient's own sample"));
        QCOMPARE(qv::ListText("DE", "ZZ"), QString());
        // Membership counts entries in use only.
        QVERIFY(qv::IsItemInList("No blood taken", "DE"));
        QVERIFY(!qv::IsItemInList("Old use", "DE"));
        QVERIFY(!qv::IsItemInList("", "DE"));
        QVERIFY(!qv::IsItemInList("No blood taken", "CD"));
    }

    void listBoxes()
    {
        addList("SI", "U", "Urine", 2);
        addList("SI", "F", "Faeces", 1);
        addList("SI", "X", "Unused site", 3, 0);
        QComboBox c;
        // This entry must be gone after the first fill: filling replaces the contents and does not
        // append.
        c.addItem("left over");
        qv::LoadListGeneric(&c, "SI");
        // LoadListGeneric puts a blank line first and also lists entries no longer in use.
        // FillGenericList leaves those out and adds the blank only when its last argument is true.
        QCOMPARE(items(c), (QStringList{"", "Faeces", "Urine", "Unused site"}));
        qv::FillGenericList(&c, "SI", false);
        QCOMPARE(items(c), (QStringList{"Faeces", "Urine"}));
        qv::FillGenericList(&c, "SI", true);
        QCOMPARE(items(c), (QStringList{"", "Faeces", "Urine"}));
        // A type without entries: LoadListGeneric leaves the box empty, the
        // blank line of FillGenericList stays.
        qv::LoadListGeneric(&c, "NONE");
        QCOMPARE(c.count(), 0);
        qv::FillGenericList(&c, "NONE", true);
        QCOMPARE(items(c), QStringList{""});
        QListWidget l;
        qv::LoadListGeneric(&l, "SI");
        // Four rows are the blank and three entries, so row 1 is the first real one.
        QCOMPARE(l.count(), 4);
        QCOMPARE(l.item(1)->text(), QStringLiteral("Faeces"));
    }

    void queryKnown_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hospital");
        QTest::addColumn<QString>("known");
        // The typed text is trimmed and compared in any case, against the code as well as the
        // name; the answer is the stored name in its own spelling.
        QTest::newRow("GP code in lower case") << "GP" << " g2 " << "Dranwick" << "Dr Brian Kelly";
        QTest::newRow("GP name in another case") << "GP" << "DR ANN O'HARA" << "Dranwick" << "Dr Ann O'Hara";
        QTest::newRow("GP not in use") << "GP" << "G3" << "Dranwick" << "";
        QTest::newRow("GP of another hospital") << "GP" << "G9" << "Dranwick" << "";
        QTest::newRow("GP of that hospital") << "GP" << "g9" << "brenlow" << "Dr Brenlow Only";
        QTest::newRow("clinician by code") << "Clin" << "c2" << "Dranwick" << "Ms Deirdre Nolan";
        QTest::newRow("clinician by code, other hospital") << "Clin" << "C2" << "Brenlow" << "Ms Deirdre Nolan (Brenlow)";
        QTest::newRow("unknown") << "Clin" << "Dr Nobody" << "Dranwick" << "";
        QTest::newRow("blank") << "GP" << "   " << "Dranwick" << "";
        // W1 does exist at Dranwick, so the empty answer comes from the kind, not from a missing
        // row.
        QTest::newRow("other kind") << "Ward" << "W1" << "Dranwick" << "";
    }
    void queryKnown()
    {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, hospital);
        QFETCH(QString, known);
        hospitals();
        QCOMPARE(qv::QueryKnown(kind, typed, hospital), known);
    }

    void sourceLookups()
    {
        hospitals();
        QCOMPARE(qv::AddressOfGP("Dr Brian Kelly"), QStringLiteral("Quay Road"));
        QCOMPARE(qv::AddressOfGP("Dr Old Retired"), QString()); // not in use
        QCOMPARE(qv::AddressOfGP("Dr Nobody"), QString());
        // Each part is trimmed before joining: address and town with a blank, then ward and GP
        // after " : ", the GP's address after a colon and the clinician after a blank.
        QCOMPARE(qv::AddressWardGPLine(" 1 Main St ", "Dranwick ", "Medical 1", "Dr Brian Kelly", "Mr Ciaran Walsh"),
                 QStringLiteral("1 Main St Dranwick : Medical 1 : Dr Brian Kelly:Quay Road Mr Ciaran Walsh"));
        // The separators stay even when the parts are empty, so the line starts with two blanks
        // and ends with one. The GP name "GP" yields no address.
        QCOMPARE(qv::AddressWardGPLine("", "", "GP", "GP", ""), QStringLiteral("  : GP : GP: "));
        QCOMPARE(qv::ClinName(" c1 "), QStringLiteral("Mr Ciaran Walsh"));
        // An unknown clinician code gives a question mark, unlike the other look-ups here, which
        // give an empty string.
        QCOMPARE(qv::ClinName("ZZ"), QStringLiteral("?"));
        QCOMPARE(qv::IsFaxable("Wards", "Medical 1"), QStringLiteral("021 555 0101"));
        QCOMPARE(qv::IsFaxable("Wards", "Surgical"), QString()); // an empty fax is none
        QCOMPARE(qv::IsFaxable("GPs", "Dr Brian Kelly"), QString());
        // Only wards and GPs keep fax numbers; another table is refused and logged.
        QCOMPARE(qv::IsFaxable("Users; DROP TABLE Lists", "x"), QString());
        QCOMPARE(tst_shared::errors("IsFaxable"), 1);
        // The two HO rows are still there, so the text given as a table name was not run.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM Lists").toInt(), 2);

        db::exec(0, "INSERT INTO Users (Code, Name) VALUES ('AB', 'ANNE BYRNE')");
        // The name is stored in capitals and comes back with only the initials large.
        QCOMPARE(qv::TechNameFor("AB"), QStringLiteral("Anne Byrne"));
        QCOMPARE(qv::TechNameFor("ZZ"), QString());

        db::exec(0, "INSERT INTO BioTestDefinitions (Code, ShortName, Hospital) VALUES ('VITD', 'Vit D', 'Regional Lab')");
        QCOMPARE(qv::GetHospitalName("VITD", "Bio"), QStringLiteral("Regional Lab"));
        QCOMPARE(qv::GetHospitalName("NONE", "Bio"), QString());
        QCOMPARE(qv::GetHospitalName("VITD", "Nonsense"), QString());
        // One entry for the three calls: an unknown test code is an ordinary miss, while an
        // unknown discipline is logged.
        QCOMPARE(tst_shared::errors("GetHospitalName"), 1);

        db::exec(0, "INSERT INTO CorvexMapping (MappingType, TargetHospital, SourceValue, TargetValue) "
                    "VALUES ('HaematologyFlagType', 'Brenlow', 'Blast?', 'BLASTS')");
        // Type, hospital and source value each match in any case. The hospital must still be the
        // right one, as the next call shows.
        QCOMPARE(qv::GetCorvexMapping("HAEMATOLOGYFLAGTYPE", "brenlow", "BLAST?"), QStringLiteral("BLASTS"));
        QCOMPARE(qv::GetCorvexMapping("HaematologyFlagType", "Dranwick", "Blast?"), QString());
    }

    void addressOfGPNeedsNoRead()
    {
        // A blank name or "GP" answers at once: even without the table there is no error.
        db::exec(0, "DROP TABLE GPs");
        // A failing QCOMPARE returns from the test at once; the guard rebuilds the table on that
        // path as well, so later tests find it.
        auto restore = qScopeGuard([] { db::schema::createMissing(db::Cnxn(0)); });
        QCOMPARE(qv::AddressOfGP("gp"), QString());
        QCOMPARE(qv::AddressOfGP("  "), QString());
        // Checked before the next call, because a real name does go to the missing table and adds
        // an entry.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
        QCOMPARE(qv::AddressOfGP("Dr Brian Kelly"), QString());
        QCOMPARE(tst_shared::errors("AddressOfGP"), 1);
    }

    void tabExistsForSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("logged");
        QTest::newRow("urine tab set") << "Urine" << 1 << true << 0;
        QTest::newRow("faeces tab not set") << "Urine" << 3 << false << 0;
        // The inserts leave this column out; a null counts as not set and is no error.
        QTest::newRow("null column") << "Urine" << 13 << false << 0;
        QTest::newRow("site in another case") << "FAECES" << 6 << true << 0;
        QTest::newRow("unknown site") << "Blood" << 1 << false << 0;
        QTest::newRow("blank site") << " " << 1 << false << 0;
        // Tabs 0 and 14 lie just outside the range 1 to 13. They answer false like an unset tab,
        // but are also logged.
        QTest::newRow("tab 14") << "Urine" << 14 << false << 1;
        QTest::newRow("tab 0") << "Urine" << 0 << false << 1;
    }
    void tabExistsForSite()
    {
        QFETCH(QString, site);
        QFETCH(int, tab);
        QFETCH(bool, exists);
        QFETCH(int, logged);
        db::exec(0, "INSERT INTO MicroSetup (Site, Urine, UrIdent, Faeces) VALUES ('Urine', 1, 1, 0)");
        db::exec(0, "INSERT INTO MicroSetup (Site, Faeces, Rota, cDiff) VALUES ('Faeces', 1, 1, 1)");
        QCOMPARE(qv::TabExistsForSite(site, tab), exists);
        QCOMPARE(tst_shared::errors("TabExistsForSite"), logged);
    }

    void sourceBoxes()
    {
        hospitals();
        // A GP of the same name twice (two practices) is listed once.
        addSource("GPs", "G4", "Dr Brian Kelly", "DR", 5);
        // A null order, to see where such an entry is sorted.
        addSource("Wards", "W3", "Children's", "DR", db::nullInt());
        QWidget screen;
        auto* gp = new QComboBox(&screen);
        // The fill functions receive only the parent widget, so the boxes must carry these object
        // names.
        gp->setObjectName("cmbGP");
        auto* clin = new QComboBox(&screen);
        clin->setObjectName("cmbClinician");
        auto* ward = new QComboBox(&screen);
        ward->setObjectName("cmbWard");
        ward->addItem("left over");

        qv::FillGPsClinWard(&screen, "Dranwick");
        // G2 (order 1) and G4 (order 5) share a name and give one line at the earlier place; G3 is
        // not in use and is left out.
        QCOMPARE(items(*gp), (QStringList{"Dr Brian Kelly", "Dr Ann O'Hara"}));
        QCOMPARE(items(*clin), (QStringList{"Mr Ciaran Walsh", "Ms Deirdre Nolan"}));
        // Entries without an order come first; texts lose their blanks.
        QCOMPARE(items(*ward), (QStringList{"Children's", "Surgical", "Medical 1"}));

        qv::FillGPsClinWard(&screen, "Brenlow");
        QCOMPARE(items(*gp), QStringList{"Dr Brenlow Only"});
        // Brenlow has no wards, so the box must end up empty instead of keeping Dranwick's.
        QCOMPARE(items(*ward), QStringList{});

        // Emptied first so that a count of 0 afterwards proves FillGPsWard leaves the clinician
        // box alone.
        clin->clear();
        qv::FillGPsWard(&screen, "Dranwick");
        // Unlike FillGPsClinWard, this one does not merge equal names: G2, G1 and G4 appear by
        // their orders 1, 2 and 5.
        QCOMPARE(items(*gp), (QStringList{"Dr Brian Kelly", "Dr Ann O'Hara", "Dr Brian Kelly"}));
        QCOMPARE(items(*ward), (QStringList{"Children's", "Surgical", "Medical 1"}));
        QCOMPARE(clin->count(), 0);
    }
};

QV_TEST(TestSharedLookups)

class TestRecentlyUsed : public QObject {
    Q_OBJECT

    static void openSamples(int from, int to)
    {
        // Both ends are included. The clock moves on after each sample, so no two rows share a
        // time and newest first has just one right answer.
        for (int n = from; n <= to; ++n) {
            qv::RecordMRU(QString::number(n));
            qv::Clock::advance(1000);
        }
    }

private slots:
    void init()
    {
        qvtest::clean();
        qv::UserName = "Anne Byrne";
        qv::UserCode = "AB";
        // With the clock under manual control, time moves only when a test advances it, so a
        // stored time can be compared exactly with Clock::now().
        qv::Clock::setManual(true);
        qv::Clock::setNow(QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
    }

    void keepsTenNewestFirst()
    {
        openSamples(101, 110);
        QComboBox c;
        // In an editable box currentText() is the edit line, which must stay blank after a fill
        // and not take on the newest sample.
        c.setEditable(true);
        qv::FillMRU(&c);
        QCOMPARE(items(c), (QStringList{"110", "109", "108", "107", "106", "105", "104", "103", "102", "101"}));
        QCOMPARE(c.currentText(), QString());

        // An eleventh sample drops the oldest.
        qv::UPDATEMRU("111", &c);
        // Counted in the table itself: the oldest row is deleted, not just left out of the box.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM MRU WHERE UserCode = 'AB'").toInt(), 10);
        QCOMPARE(items(c).first(), QStringLiteral("111"));
        QCOMPARE(items(c).last(), QStringLiteral("102"));
        QCOMPARE(c.currentText(), QString());
    }

    void aListedSampleOnlyMovesUp()
    {
        openSamples(101, 110);
        const QDateTime before = db::scalar(0, "SELECT DateTime FROM MRU WHERE SampleID = '101'").toDateTime();
        const QList<db::Row> others = db::rows(0, "SELECT SampleID, DateTime FROM MRU WHERE SampleID <> '105' ORDER BY SampleID");
        // The blanks are trimmed, so this matches the row already there. Were it taken as a new
        // sample, the list would be full and 101 would be dropped.
        qv::RecordMRU(" 105 ");
        QCOMPARE(qv::ReadMRU().first(), QStringLiteral("105"));
        QCOMPARE(qv::ReadMRU().size(), 10);
        // The clock has not moved since the call, so the new time must equal now exactly.
        QCOMPARE(db::scalar(0, "SELECT DateTime FROM MRU WHERE SampleID = '105'").toDateTime(), qv::Clock::now());
        // The other rows keep their times.
        QCOMPARE(db::rows(0, "SELECT SampleID, DateTime FROM MRU WHERE SampleID <> '105' ORDER BY SampleID").size(),
                 others.size());
        QCOMPARE(db::scalar(0, "SELECT DateTime FROM MRU WHERE SampleID = '101'").toDateTime(), before);
    }

    void eachUserHasTheirOwn()
    {
        openSamples(1, 3);
        // The list belongs to the current UserCode; switching it is all that is needed to change
        // lists.
        qv::UserCode = "CD";
        openSamples(50, 50);
        QCOMPARE(qv::ReadMRU(), QStringList{"50"});
        qv::UserCode = "AB";
        QCOMPARE(qv::ReadMRU(), (QStringList{"3", "2", "1"}));
        // Rows without a time count as the oldest and are dropped first.
        db::exec(0, "INSERT INTO MRU (SampleID, DateTime, UserCode) VALUES ('999', NULL, 'AB')");
        QCOMPARE(qv::ReadMRU().last(), QStringLiteral("999"));
        // The list holds 3, 2, 1 and 999. Seven more make eleven, one over the limit, so exactly
        // one row goes, and it is the one without a time.
        openSamples(4, 10);
        QCOMPARE(qv::ReadMRU().size(), 10);
        QVERIFY(!qv::ReadMRU().contains("999"));
    }

    void aFailedRewriteLosesNothing()
    {
        openSamples(101, 105);
        // The insert of the new sample fails: the user's list stays as it was.
        db::exec(0, "CREATE TABLE MRUCopy AS SELECT * FROM MRU");
        db::exec(0, "DROP TABLE MRU");
        auto restore = qScopeGuard([] {
            // The altered table has to go before createMissing() can put the schema's own MRU
            // back. IF EXISTS covers a test that stops while there is no such table.
            db::exec(0, "DROP TABLE IF EXISTS MRU");
            db::schema::createMissing(db::Cnxn(0));
        });
        // The CHECK refuses sample 106 only, so the rewrite fails at its insert. The copy back
        // goes by position, so the columns must stand in the order of the copied table.
        db::exec(0, "CREATE TABLE MRU (SampleID TEXT CHECK (SampleID <> '106'), DateTime TIMESTAMP, UserCode TEXT)");
        db::exec(0, "INSERT INTO MRU SELECT * FROM MRUCopy");
        db::exec(0, "DROP TABLE MRUCopy");
        qv::RecordMRU("106");
        QCOMPARE(qv::ReadMRU(), (QStringList{"105", "104", "103", "102", "101"}));
        // RecordMRU reports its failure under the name UPDATEMRU, so that is the name to look for
        // in the log.
        QCOMPARE(tst_shared::errors("UPDATEMRU"), 1);
    }
};

QV_TEST(TestRecentlyUsed)

#include "tst_shared.moc"
