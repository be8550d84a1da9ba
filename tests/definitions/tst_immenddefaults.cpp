// The immunology and endocrinology definition store without its screen: the
// analyser codes, the category list and the rows a write reaches.
#include "db/Sql.h"
#include "definitions/BgaDefinitions.h"
#include "definitions/ImmEndDefaults.h"
#include "frame/core/BoxRules.h"
#include "frame/core/Globals.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

// Each test plants definition rows straight into the tables, calls the store functions as a screen
// would, and reads the tables back with SQL. Two tests are table driven: the slot ending in _data
// lists the cases, and Qt Test runs the slot of the same name once per case. They share nothing
// but the database, so what one case leaves behind must be gone before the next.
class TestImmEndDefaults : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test and each data row. The counts over whole tables below,
    // such as the 2 or 1 rows after a typed limit, depend on starting without earlier rows.
    void init() { qvtest::clean(); }

    void categoriesOfferDefaultFirstWhenTheTableHasNone()
    {
        // The stored name ends in a blank and the expected one does not, so names are trimmed on
        // their way into the list.
        db::insert(qvtest::conn(), "Categorys", {{"Cat", "Pregnant "}, {"ListOrder", 1}});
        QCOMPARE(ImmEndCategories(), (QStringList{"Default", "Pregnant"}));
        // DEFAULT in capitals counts as the default category, so nothing is put in front any more.
        // The table's spelling is kept and ListOrder decides: Pregnant at 1, then DEFAULT at 2.
        db::insert(qvtest::conn(), "Categorys", {{"Cat", "DEFAULT"}, {"ListOrder", 2}});
        QCOMPARE(ImmEndCategories(), (QStringList{"Pregnant", "DEFAULT"}));
    }

    void analyserCodesOfTheChoices()
    {
        // Choices 0 to 2 give their number plus one as text, choice 3 has no code, and choice 4
        // gives a word instead of a digit.
        QCOMPARE((QStringList{ImmAnalyserCode(0), ImmAnalyserCode(1), ImmAnalyserCode(2), ImmAnalyserCode(3),
                              ImmAnalyserCode(4)}),
                 (QStringList{"1", "2", "3", "", "ImmunoCAP"}));
        // Endocrinology also looks at the name shown. Choice 0 gives the letter A whatever the
        // name here, choices 2 and 3 give the name itself, and an empty name gives an empty code
        // even for choice 0.
        QCOMPARE(EndAnalyserCode(0, "OLYMPUS"), QString("A"));
        QCOMPARE(EndAnalyserCode(2, "Immulite"), QString("Immulite"));
        QCOMPARE(EndAnalyserCode(3, "ADM"), QString("ADM"));
        QCOMPARE(EndAnalyserCode(0, ""), QString());
    }

    void retiredVersionsAreLeftAlone()
    {
        const QString site = HospName[0];
        // The current row goes in first and the retired one second. They agree in code, names,
        // analyser, site and age band, so a lookup that ignored the retirement would meet two
        // matches.
        for (int retired : {0, 1}) {
            db::Values v{{"Code", "IGG"}, {"LongName", "IgG"}, {"SampleType", "S"}, {"Analyser", "1"},
                         {"Category", "Default"}, {"AgeFromDays", 0}, {"AgeToDays", 43830}, {"Hospital", site},
                         {"InUse", retired ? 0 : 1}};
            if (retired)
                v.append({"ActiveToDate", QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
            db::insert(qvtest::conn(), "ImmTestDefinitions", v);
        }
        const ImmEndKey key{ImmEndDepartment::Immunology, "IgG", "S", "Default", "1", 0};
        // Two rows cover the ages 0 to 43830, but the retired one is not counted as a band.
        QCOMPARE(ImmEndBands(key).size(), 1);
        // The band's row is the current one, never the retired version.
        const auto current = ImmEndSiteBandRow(key, {0, 43830});
        QVERIFY(current);
        QVERIFY((*current)["ActiveToDate"].isNull());
        // The edit names its row by the rowguid just read, because the code, age band and site are
        // the same on both rows.
        db::RowEdit flag{"ImmTestDefinitions", {{"rowguid", (*current)["rowguid"].value()}}};
        // The second argument is the value the column had when it was read, and the third the new
        // one. The invalid QVariant stands for a column that was null.
        flag.set("FlagMaleHigh", QVariant(), 5.0);
        QVERIFY(SaveImmEndBandEdit(key, {0, 43830}, flag, {}));
        // Nothing changed: nothing written.
        QVERIFY(!SaveImmEndBandEdit(key, {0, 43830}, {"ImmTestDefinitions", flag.key}, {}));
        // Eod is a switch and goes through a save function of its own, in a fresh edit with the
        // same key, so the flag limit saved before is not sent again.
        db::RowEdit eod{"ImmTestDefinitions", flag.key};
        eod.set("Eod", QVariant(), 1);
        SaveImmEndSwitchEdit(key, "IGG", eod);
        // The two saves must have met on one row. The next count shows that the retired row
        // received neither value.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE FlagMaleHigh = 5 AND Eod = 1").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE ActiveToDate IS NOT NULL "
                               "AND FlagMaleHigh IS NULL AND Eod IS NULL")
                     .toInt(),
                 1);
    }

    // A limit typed on a band reaches the working site's row (added when the
    // site has none, with the switches of the test's other rows) or nothing
    // at all; never a value the box shows and the table lacks.
    void typedLimitReachesTheWorkingSitesBand_data()
    {
        QTest::addColumn<int>("department");
        QTest::addColumn<QString>("longName");
        QTest::addColumn<bool>("flags");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("written");
        const int imm = int(ImmEndDepartment::Immunology);
        const int end = int(ImmEndDepartment::Endocrinology);
        QTest::newRow("normal limit on another site's band") << imm << "IgG" << false << "3.5" << true;
        QTest::newRow("flag limit on another site's band") << imm << "IgG" << true << "3.5" << true;
        QTest::newRow("endocrinology flag limit on another site's band") << end << "IgG" << true << "3.5" << true;
        QTest::newRow("normal limit that is not a number") << imm << "IgG" << false << "abc" << false;
        QTest::newRow("normal limit with a comma") << end << "IgG" << false << "4,5" << false;
        // The typed 3.5 is a valid number, as the first case shows, so here the refusal has to
        // come from SaveImmEndBandEdit, which gets a key with an empty long name.
        QTest::newRow("no test picked") << imm << "" << false << "3.5" << false;
        QTest::newRow("no test picked, flag limit") << end << "" << true << "3.5" << false;
    }
    void typedLimitReachesTheWorkingSitesBand()
    {
        QFETCH(int, department);
        QFETCH(QString, longName);
        QFETCH(bool, flags);
        QFETCH(QString, typed);
        QFETCH(bool, written);
        const auto d = ImmEndDepartment(department);
        const QString table = d == ImmEndDepartment::Immunology ? "ImmTestDefinitions" : "EndTestDefinitions";
        // The only stored row belongs to Elsewhere and has its switches on. The working site
        // therefore sees the band without owning a row for it, and a save has to add one.
        db::Values other{{"Code", "IGG"},     {"ShortName", "IgG"},   {"LongName", "IgG"},    {"SampleType", "S"},
                         {"Category", "Default"}, {"AgeFromDays", 0}, {"AgeToDays", 43830}, {"Hospital", "Elsewhere"},
                         {"InUse", 1},        {"Printable", 1},       {"Eod", 1},             {"KnownToAnalyser", 1}};
        // The analyser is part of the key. Immunology plants it in the row and names the same one
        // in the key; endocrinology leaves the column out and the key blank.
        if (d == ImmEndDepartment::Immunology)
            other.append({"Analyser", QString("1")});
        db::insert(qvtest::conn(), table, other);
        const ImmEndKey key{d, longName, "S", "Default", d == ImmEndDepartment::Immunology ? "1" : "", 0};
        // The key holds the long name but neither code nor short name, so these are handed over
        // separately for a row that has to be added.
        ImmEndNewRow added;
        added.code = "IGG";
        added.shortName = "IgG";
        // The screen stores a typed limit only as the number it shows.
        const QVariant limit = BoxRule::number().store(typed);
        // The edit has no row key, since the working site has no row yet that could be named.
        db::RowEdit e{table, {}, false};
        const QStringList columns = flags ? QStringList{"FlagMaleLow", "FlagMaleHigh", "FlagFemaleLow", "FlagFemaleHigh"}
                                          : QStringList{"MaleLow", "MaleHigh", "FemaleLow", "FemaleHigh"};
        if (limit.isValid())
            for (const QString& c : columns)
                e.set(c, QVariant(), limit);
        // With an invalid limit the save is not called at all, and saved is false just as after a
        // refusal by the store.
        const bool saved = limit.isValid() && SaveImmEndBandEdit(key, {0, 43830}, e, added);
        QCOMPARE(saved, written);
        const auto rows = db::rows(0, "SELECT * FROM " + table + " WHERE Hospital = ?", {HospName[0]});
        QCOMPARE(int(rows.size()), written ? 1 : 0);
        // The table grows from 1 row to 2 or stays at 1. Together with the count for the working
        // site this shows that the row of Elsewhere was not turned into the new one.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM " + table).toInt(), written ? 2 : 1);
        if (!written)
            return;
        const db::Row& r = rows.first();
        QCOMPARE(r[flags ? "FlagMaleLow" : "MaleLow"].toDouble(), 3.5);
        QCOMPARE(r[flags ? "FlagFemaleHigh" : "FemaleHigh"].toDouble(), 3.5);
        // Neither the edit nor added mentions these switches, so the store itself has to set them
        // to 1 as they stand on the row of Elsewhere.
        for (const char* c : {"Printable", "Eod", "KnownToAnalyser", "InUse"})
            QVERIFY2(r[c].toInt() == 1, c);
        QCOMPARE(r["Code"].toString(), QString("IGG"));
    }

    // An emptied plausible box is no limit on every chemistry and blood gas
    // screen: stored 0 it would mark every result implausible.
    void emptiedPlausibleLimitIsNone_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        // The four tables get the same four cases, sixteen in all. An emptied box must end as null
        // and 20 as 20, while the two texts must leave the planted 50 alone. 150abc is there
        // because a lenient reading would take the 150 at its front.
        for (const char* t : {"BioTestDefinitions", "ImmTestDefinitions", "EndTestDefinitions", "BgaTestDefinitions"}) {
            QTest::addRow("%s emptied", t) << QString(t) << "" << QVariant();
            QTest::addRow("%s typed", t) << QString(t) << "20" << QVariant(20.0);
            QTest::addRow("%s typed as text", t) << QString(t) << "abc" << QVariant(50.0);
            QTest::addRow("%s typed with a trailing text", t) << QString(t) << "150abc" << QVariant(50.0);
        }
    }
    void emptiedPlausibleLimitIsNone()
    {
        QFETCH(QString, table);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        // The planted 50 differs from each wrong outcome, 0 or 150, and from null, so an untouched
        // column can be recognised.
        db::insert(qvtest::conn(), table,
                   {{"Code", "IGG"}, {"LongName", "IgG"}, {"SampleType", "S"}, {"Category", "Default"},
                    {"AgeFromDays", 0}, {"AgeToDays", 43830}, {"Hospital", HospName[0]}, {"InUse", 1},
                    {"PlausibleHigh", 50}});
        QString why;
        bool written = false;
        if (table.startsWith("Bio")) {
            const QVariant limit = PlausibleLimitOf(typed, &why);
            // Valid and null are different things here. For an emptied box the limit must be a
            // valid QVariant that holds null: an invalid one means refusal, and the old 50 would
            // stay in the table.
            written = limit.isValid();
            if (written) {
                const auto shown = BioBandRow({"IgG", "S", 0}, {0, 43830});
                QVERIFY(shown);
                db::RowEdit e;
                e.table = table;
                e.key = {{"rowguid", (*shown)["rowguid"].value()}};
                e.set("PlausibleHigh", 50.0, limit);
                SaveBioTestEdit({"IgG", "S", 0}, e);
            }
        } else {
            const QVariant limit = PlausibleLimitOf(typed, &why);
            written = limit.isValid();
            if (written) {
                // The table holds just the planted row, so the query can do without a condition.
                db::RowEdit e{table, {{"rowguid", db::scalar(0, "SELECT rowguid FROM " + table).value()}}};
                e.set("PlausibleHigh", 50.0, limit);
                // The prefix of the table name picks the save function. Blood gas has its own;
                // immunology and endocrinology share one and differ by the department in the key.
                if (table.startsWith("Bga"))
                    SaveBgaPlausibleEdit("IgG", e);
                else
                    SaveImmEndPlausibleEdit({table.startsWith("Imm") ? ImmEndDepartment::Immunology
                                                                     : ImmEndDepartment::Endocrinology,
                                             "IgG", "S", "Default", "", 0},
                                            "IGG", e);
            }
        }
        // A text is refused with a word, never stored as the number it begins with or as 0.
        QCOMPARE(written, why.isEmpty());
        if (!written)
            QCOMPARE(why, typed + " is not a number");
        // The table name comes from the rows above.
        const db::Field v = db::scalar(0, "SELECT PlausibleHigh FROM " + table);
        if (stored.isNull())
            QVERIFY2(v.isNull(), qPrintable(v.toString()));
        else
            QCOMPARE(v.toDouble(), stored.toDouble());
    }
};

QV_TEST(TestImmEndDefaults)
#include "tst_immenddefaults.moc"
