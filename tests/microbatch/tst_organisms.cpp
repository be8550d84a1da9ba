// The organism dictionary, the negative-result wordings and the microbiology
// code lists as stored.
#include "MicroBatchFixture.h"
#include "microbatch/MicroGridRows.h"
#include "microbatch/Organisms.h"
#include "support/RefuseWrites.h"
#include <QTest>

using namespace qv;
using microbatchtest::addListRow;
using microbatchtest::addOrganism;
using microbatchtest::addSite;
using microbatchtest::storedList;
using microbatchtest::storedOrganisms;

namespace tst_organisms {

Organism organism(const QString& code, const QString& name, const QString& site = QString())
{
    return Organism{code, name, QString(), QString(), site, QString()};
}

CodeListItem item(const QString& code, const QString& text)
{
    return CodeListItem{code, text, std::nullopt};
}

class TestOrganisms : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    void groupsAndSitesComeInListOrder()
    {
        addListRow("OR", "B", "Gram Negative", 2);
        addListRow("OR", "A", "Gram Positive", 1);
        addSite("UR", "Urine", 2);
        addSite("EAR", "Ear", 1);
        QCOMPARE(OrganismGroups(), (QStringList{"Gram Positive", "Gram Negative"}));
        QCOMPARE(OrganismSites(), (QStringList{"Generic", "Ear", "Urine"}));
    }

    void aNameAlreadyInTheGroupUpdatesThatRowAtAnySite()
    {
        addOrganism("GP", "SA", "Staph aureus", "Urine", 5, "S. aur");
        addOrganism("GN", "SA", "Staph aureus", "Ear", 1);
        Organism o = organism("SA2", "Staph aureus", "Ear");
        o.ShortName = "S.A.";
        SaveOrganisms("GP", {o});
        QCOMPARE(storedOrganisms("GP"), QStringList{"SA2|Staph aureus|S.A.|Ear|1"});
        QCOMPARE(storedOrganisms("GN"), QStringList{"SA|Staph aureus||Ear|1"});
    }

    void blankRowsKeepTheirPlaceAndEmptySitesAreGeneric()
    {
        SaveOrganisms("GP", {organism("", ""), organism("EC", "E. coli"), organism("KL", "Klebsiella", "Urine")});
        QCOMPARE(storedOrganisms("GP"), (QStringList{"EC|E. coli||Generic|2", "KL|Klebsiella||Urine|3"}));
    }

    void organismsNoLongerListedLeaveTheGroup()
    {
        addOrganism("GP", "SA", "Staph aureus", "Generic", 1);
        addOrganism("GP", "EC", "E. coli", "Generic", 2);
        addOrganism("GN", "EC", "E. coli", "Generic", 1);
        SaveOrganisms("GP", {organism("SA", "Staph aureus", "Generic")});
        QCOMPARE(storedOrganisms("GP"), QStringList{"SA|Staph aureus||Generic|1"});
        QCOMPARE(storedOrganisms("GN").size(), 1);
    }

    void aFailedSaveStoresNothing()
    {
        addOrganism("GP", "SA", "Staph aureus", "Generic", 1);
        {
            RefuseWrites refuse("Organisms", "INSERT", "new.Code = 'EC'");
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     SaveOrganisms("GP", {organism("KL", "Klebsiella"), organism("EC", "E. coli")}));
        }
        QCOMPARE(storedOrganisms("GP"), QStringList{"SA|Staph aureus||Generic|1"});
    }

    void aCodeAddedAgainAtTheSiteReplacesItsWordingAtTheEnd()
    {
        addOrganism(NegativeResultsGroup, "NG", "No growth", "Urine", 1);
        addOrganism(NegativeResultsGroup, "NS", "No significant growth", "Urine", 2);
        addOrganism(NegativeResultsGroup, "NG", "No growth", "Ear", 1);
        QVERIFY(AddNegativeResult("Urine", " ng ", " No growth after 48 hours "));
        QCOMPARE(LoadNegativeResults("Urine"),
                 (QList<NegativeResult>{{"NS", "No significant growth"}, {"NG", "No growth after 48 hours"}}));
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Organisms WHERE Site = 'Urine' AND Code = 'NG'").toInt(), 999);
        QCOMPARE(LoadNegativeResults("Ear"), (QList<NegativeResult>{{"NG", "No growth"}}));
        QVERIFY(!AddNegativeResult("Urine", "  ", "Text"));
        QVERIFY(!AddNegativeResult("Urine", "X", "  "));
        QCOMPARE(NegativeResultTexts(),
                 (QStringList{"No growth", "No growth after 48 hours", "No significant growth"}));
    }

    void theOrderAndTheDeleteTouchOnlyTheSite()
    {
        addOrganism(NegativeResultsGroup, "A", "Alpha", "Urine", 1);
        addOrganism(NegativeResultsGroup, "B", "Beta", "Urine", 2);
        addOrganism(NegativeResultsGroup, "A", "Alpha", "Ear", 7);
        SaveNegativeResultOrder("Urine", {"Beta", "Alpha"});
        QCOMPARE(LoadNegativeResults("Urine"), (QList<NegativeResult>{{"B", "Beta"}, {"A", "Alpha"}}));
        QCOMPARE(db::scalar(0, "SELECT ListOrder FROM Organisms WHERE Site = 'Ear'").toInt(), 7);
        DeleteNegativeResult("Urine", "A", "Alpha");
        QCOMPARE(LoadNegativeResults("Urine"), (QList<NegativeResult>{{"B", "Beta"}}));
        QCOMPARE(LoadNegativeResults("Ear").size(), 1);
    }

    void theAddFrameCaptionDropsTheLastLetter_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("caption");
        QTest::newRow("organism groups") << 1 << "Add New Organism Group";
        QTest::newRow("ovae loses its e") << 2 << "Add New Ova";
        QTest::newRow("crystals") << 6 << "Add New Crystal";
        QTest::newRow("miscellaneous loses its s") << 7 << "Add New Miscellaneou";
        QTest::newRow("qualifiers") << 8 << "Add New Qualifier";
    }
    void theAddFrameCaptionDropsTheLastLetter()
    {
        QFETCH(int, option);
        QTEST(MicroListAddCaption(option), "caption");
    }

    void aCodeListedTwiceIsWrittenOnceWithTheLaterRow()
    {
        addListRow("CR", "UA", "Uric acid", 1, 0);
        addListRow("CR", "CO", "Calcium oxalate", 2);
        SaveMicroCodeList("CR", {item("UA", "Uric acid"), item("CO", "Calcium oxalate"), item("UA", "Uric Acid Crystals")});
        QCOMPARE(storedList("CR"), (QStringList{"CO|Calcium oxalate|2|1", "UA|Uric Acid Crystals|3|1"}));
    }

    void gridRowsSortDescendingFirstAndNumbersAsNumbers()
    {
        MicroGridRows rows(2);
        rows.load({{"9", "b"}, {"10", "a"}, {"X", "c"}});
        rows.sortBy(0);
        QCOMPARE(rows.cell(0, 0), QString("X"));
        rows.sortBy(1);
        QCOMPARE(rows.cell(0, 1), QString("a"));
        rows.load({{"9", "b"}, {"10", "a"}});
        rows.sortBy(0);
        QCOMPARE(rows.cell(0, 0), QString("10"));
        QVERIFY(!rows.changed());
    }
};

} // namespace tst_organisms

using tst_organisms::TestOrganisms;
QV_TEST(TestOrganisms)
#include "tst_organisms.moc"
