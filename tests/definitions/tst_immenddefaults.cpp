// The immunology and endocrinology definition store without its screen: the
// analyser codes, the category list and the rows a write reaches.
#include "db/Sql.h"
#include "definitions/ImmEndDefaults.h"
#include "frame/core/Globals.h"
#include "support/TestSupport.h"
#include <QTest>

using namespace qv;

class TestImmEndDefaults : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void categoriesOfferDefaultFirstWhenTheTableHasNone()
    {
        db::insert(qvtest::conn(), "Categorys", {{"Cat", "Pregnant "}, {"ListOrder", 1}});
        QCOMPARE(ImmEndCategories(), (QStringList{"Default", "Pregnant"}));
        db::insert(qvtest::conn(), "Categorys", {{"Cat", "DEFAULT"}, {"ListOrder", 2}});
        QCOMPARE(ImmEndCategories(), (QStringList{"Pregnant", "DEFAULT"}));
    }

    void analyserCodesOfTheChoices()
    {
        QCOMPARE((QStringList{ImmAnalyserCode(0), ImmAnalyserCode(1), ImmAnalyserCode(2), ImmAnalyserCode(3),
                              ImmAnalyserCode(4)}),
                 (QStringList{"1", "2", "3", "", "ImmunoCAP"}));
        QCOMPARE(EndAnalyserCode(0, "OLYMPUS"), QString("A"));
        QCOMPARE(EndAnalyserCode(2, "Immulite"), QString("Immulite"));
        QCOMPARE(EndAnalyserCode(3, "ADM"), QString("ADM"));
        QCOMPARE(EndAnalyserCode(0, ""), QString());
    }

    void retiredVersionsAreLeftAlone()
    {
        const QString site = HospName[0];
        for (int retired : {0, 1}) {
            db::Values v{{"Code", "IGG"}, {"LongName", "IgG"}, {"SampleType", "S"}, {"Analyser", "1"},
                         {"Category", "Default"}, {"AgeFromDays", 0}, {"AgeToDays", 43830}, {"Hospital", site},
                         {"InUse", retired ? 0 : 1}};
            if (retired)
                v.append({"ActiveToDate", QDateTime(QDate(2020, 1, 1), QTime(0, 0))});
            db::insert(qvtest::conn(), "ImmTestDefinitions", v);
        }
        const ImmEndKey key{ImmEndDepartment::Immunology, "IgG", "S", "Default", "1", 0};
        QCOMPARE(ImmEndBands(key).size(), 1);
        QVERIFY(SaveImmEndFlags(key, {0, 43830}, {"5", "1", "5", "1"}));
        QVERIFY(!SaveImmEndFlags(key, {0, 43830}, {"x", "1", "5", "1"}));
        SaveImmEndSwitch(key, "IGG", ImmEndSwitch::EndOfDay, true);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE FlagMaleHigh = 5 AND Eod = 1").toInt(), 1);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ImmTestDefinitions WHERE ActiveToDate IS NOT NULL "
                               "AND FlagMaleHigh IS NULL AND Eod IS NULL")
                     .toInt(),
                 1);
    }
};

QV_TEST(TestImmEndDefaults)
#include "tst_immenddefaults.moc"
