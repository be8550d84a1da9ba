// The bands of stored numbers of the departments numbered apart: which sets of
// offsets keep them apart, and which stored numbers are microbiology ones.
#include "frame/core/DepartmentOffsets.h"
#include "support/TestSupport.h"
#include <QTest>

using qv::DepartmentOffsets;

namespace {
// Tests the rules that keep the stored numbers of separately numbered departments apart. A set
// holds four offsets, built here in the order semen, microbiology, histology, cytology, where 0
// means the department is not numbered apart. From such a set clash() gives a text naming two
// departments whose bands meet, or an empty one, and isMicrobiology() tells whether a stored
// number lies in the microbiology band. The last test fills a set through apply() from option
// names and values.
DepartmentOffsets offsets(double semen, double micro, double histo, double cyto)
{
    DepartmentOffsets o;
    o.semen = semen;
    o.micro = micro;
    o.histo = histo;
    o.cyto = cyto;
    return o;
}
} // namespace

// Lets a QVariant hold the type, which addColumn and QFETCH need. The macro has to stand outside
// any namespace and ahead of the first use.
Q_DECLARE_METATYPE(DepartmentOffsets)

class TestDepartmentOffsets : public QObject {
    Q_OBJECT
private slots:
    void bandsMustNotMeet_data()
    {
        QTest::addColumn<DepartmentOffsets>("set");
        QTest::addColumn<QString>("mixed"); // the two departments named, empty when apart
        QTest::newRow("semen, microbiology, histology, cytology in order")
            << offsets(10000000, 20000000, 30000000, 40000000) << "";
        QTest::newRow("the generator's, histology a year band below cytology")
            << offsets(5000000, 10000000, 20000000, 30000000) << "";
        // With semen and histology at 0, only microbiology and cytology are left to compare; a 0
        // must not be taken for a band starting at 0.
        QTest::newRow("a department not numbered apart is passed over") << offsets(0, 20000000, 0, 40000000) << "";
        QTest::newRow("nothing numbered apart") << offsets(0, 0, 0, 0) << "";
        QTest::newRow("semen above microbiology")
            << offsets(20000000, 10000000, 30000000, 40000000) << "semen and microbiology";
        // Equal offsets count as a clash, since both departments would store the same numbers.
        QTest::newRow("two departments on one offset")
            << offsets(10000000, 20000000, 20000000, 40000000) << "microbiology and histology";
        QTest::newRow("microbiology above histology, semen unset")
            << offsets(0, 35000000, 30000000, 45000000) << "microbiology and histology";
        // Being higher is not enough: this gap is 9999999, one less than the 10000000 that passes
        // in the first row.
        QTest::newRow("cytology within the histology case years")
            << offsets(10000000, 20000000, 30000000, 39999999) << "histology and cytology";
        QTest::newRow("cytology below histology, microbiology unset")
            << offsets(10000000, 0, 30000000, 25000000) << "histology and cytology";
    }
    void bandsMustNotMeet()
    {
        QFETCH(DepartmentOffsets, set);
        QFETCH(QString, mixed);
        const QString clash = set.clash();
        // Only the start of the text, with the two names, is fixed here; the wording after it may
        // change freely.
        if (mixed.isEmpty())
            QCOMPARE(clash, QString());
        else
            QVERIFY2(clash.startsWith(QStringLiteral("The %1 numbers would be mixed").arg(mixed)), qPrintable(clash));
    }

    void aMicrobiologyNumberLiesInItsBand_data()
    {
        QTest::addColumn<DepartmentOffsets>("set");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("micro");
        const DepartmentOffsets example = offsets(10000000, 20000000, 30000000, 40000000);
        QTest::newRow("a general sample") << example << qint64(5) << false;
        QTest::newRow("a semen sample") << example << qint64(10000001) << false;
        // The offset itself is no sample: number 1 is stored as 20000000 + 1, so the band begins
        // just above the offset.
        QTest::newRow("the microbiology offset itself") << example << qint64(20000000) << false;
        QTest::newRow("microbiology sample 1") << example << qint64(20000001) << true;
        QTest::newRow("a histology case") << example << qint64(36202001) << false;
        // The number lies above the microbiology offset of 10000000 but also above semen's
        // 20000000, so a higher offset ends the band whichever department it belongs to.
        QTest::newRow("offsets out of order: semen above microbiology")
            << offsets(20000000, 10000000, 30000000, 40000000) << qint64(20000001) << false;
        QTest::newRow("nothing above microbiology: no end") << offsets(0, 20000000, 0, 0) << qint64(99000001) << true;
        // Without an offset no number is a microbiology one, although 20000001 is greater than 0.
        QTest::newRow("no microbiology offset") << offsets(0, 0, 0, 0) << qint64(20000001) << false;
    }
    void aMicrobiologyNumberLiesInItsBand()
    {
        QFETCH(DepartmentOffsets, set);
        QFETCH(qint64, stored);
        QFETCH(bool, micro);
        QCOMPARE(set.isMicrobiology(stored), micro);
    }

    void optionsAreReadAsTheLoaderReadsThem()
    {
        DepartmentOffsets o;
        // Names match whatever their case and surrounding spaces, and DEPTMICRO, which is no
        // offset, is passed over. Microbiology keeps its fraction, while histology is rounded,
        // 30000000.7 to 30000001. Cytology is not given and stays 0.
        o.apply({{" semenoffset ", "10000000"}, {"MICROOFFSET", "20000000.5"}, {"HistoOffset", "30000000.7"},
                 {"DEPTMICRO", "1"}});
        QCOMPARE(o.semen, 10000000.0);
        QCOMPARE(o.micro, 20000000.5);
        QCOMPARE(o.histo, 30000001.0);
        QCOMPARE(o.cyto, 0.0);
    }
};

QV_TEST(TestDepartmentOffsets)
#include "tst_departmentoffsets.moc"
