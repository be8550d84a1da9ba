// The specimen sites and tab set-up as stored: the grid's save, the default
// number of antibiotics, and the tab rows the entry screen reads.
#include "MicroBatchFixture.h"
#include "frame/core/basOptions.h"
#include "frame/core/basShared.h"
#include "microbatch/MicroSites.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace qv;
using microbatchtest::addSite;
using microbatchtest::storedSites;

namespace tst_microsites {

CodeListItem site(const QString& code, const QString& text, const QString& number)
{
    CodeListItem item{code, text, std::nullopt};
    item.Number = number;
    return item;
}

class TestMicroSites : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void aCodeListedTwiceKeepsTheLowerRow()
    {
        addSite("SW", "Swab", 1, "2");
        SaveMicroSites({site("EAR", "Ear", "3"), site("SW", "Swab", "2"), site("SW", "Wound Swab", "4")});
        QCOMPARE(storedSites(), (QStringList{"EAR|Ear|3|1", "SW|Wound Swab|4|3"}));
        const auto loaded = LoadMicroSites();
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded[1].Text, QString("Wound Swab"));
        QCOMPARE(loaded[1].Number, QString("4"));
    }

    void aFailedSaveStoresNothing()
    {
        addSite("EAR", "Ear", 1, "3");
        {
            // The second row fails after the first has been written.
            RefuseWrites refuse("Lists", "INSERT", "new.Code = 'NEW'");
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     SaveMicroSites({site("EAR", "Ear", "1"), site("NEW", "New Site", "2")}));
        }
        QCOMPARE(storedSites(), (QStringList{"EAR|Ear|3|1"}));
    }

    void deleteRemovesOnlyTheSiteRow()
    {
        addSite("EAR", "Ear", 1);
        addSite("SW", "Swab", 2);
        SaveMicroSetup("Ear", MicroTabs{});
        DeleteMicroSite("EAR");
        QCOMPARE(storedSites(), (QStringList{"SW|Swab|3|2"}));
        QVERIFY(LoadMicroSetup("Ear").has_value());
    }

    void theDefaultIsStoredWhenItsOptionRowIsMissing()
    {
        DEFAULTABS.setAll(0);
        QVERIFY(SetDefaultAntibiotics(2));
        QCOMPARE(int(DEFAULTABS), 2);
        QCOMPARE(GetOptionSetting("DefaultABs", ""), QString("2"));
        LoadOptions();
        QCOMPARE(int(DEFAULTABS), 2);
    }

    void tabExistsForSite_data()
    {
        QTest::addColumn<QString>("site");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("exists");
        QTest::newRow("a blank site has no tab") << "" << 4 << false;
        QTest::newRow("a site without a row has no tab, not even C & S") << "Ear" << 4 << false;
        QTest::newRow("a ticked column") << "Urine" << 1 << true;
        QTest::newRow("the last ticked column") << "Urine" << 13 << true;
        QTest::newRow("a cleared column") << "Urine" << 4 << false;
        QTest::newRow("the site matched without regard to case") << "URINE" << 1 << true;
    }
    void tabExistsForSite()
    {
        MicroTabs tabs{};
        tabs[0] = true;
        tabs[12] = true;
        SaveMicroSetup("Urine", tabs);
        QFETCH(QString, site);
        QFETCH(int, tab);
        QTEST(TabExistsForSite(site, tab), "exists");
    }

    void aSecondSaveRewritesEveryColumn()
    {
        MicroTabs tabs{};
        tabs.fill(true);
        SaveMicroSetup("Swab", tabs);
        tabs.fill(false);
        tabs[3] = true;
        SaveMicroSetup("Swab", tabs);
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM MicroSetup").toInt(), 1);
        QCOMPARE(LoadMicroSetup("Swab").value(), tabs);
    }
};

} // namespace tst_microsites

using tst_microsites::TestMicroSites;
QV_TEST(TestMicroSites)
#include "tst_microsites.moc"
