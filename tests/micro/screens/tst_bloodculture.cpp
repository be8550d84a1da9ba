// The blood-culture tab of the microbiology sample screen and the
// blood-culture identification screen, offscreen. The rows the instrument
// interfaces write are written here as they would be.
#include "MicroFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "micro/BloodCulture.h"
#include "micro/Isolates.h"
#include "micro/screens/frmEditIdentification.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <memory>

using namespace microtest;
using qv::frmEditMicrobiologyNew;

namespace {

constexpr qint64 Typed = 300;
constexpr qint64 Stored = Offset + Typed;

std::unique_ptr<frmEditMicrobiologyNew> openScreen()
{
    auto f = std::make_unique<frmEditMicrobiologyNew>();
    f->show();
    f->activate();
    return f;
}

void loadSample(frmEditMicrobiologyNew& f, qint64 typed)
{
    f.txtSampleID->setText(QString::number(typed));
    f.txtSampleID_LostFocus();
    f.SSTab1->setCurrentIndex(qv::micro::TabBloodCulture);
}

void addReading(qint64 stored, const QString& bottle, const QString& type, const QString& result, const QTime& at,
                int valid = 0)
{
    db::insert(qvtest::conn(), QStringLiteral("BloodCultureResults"),
               {{QStringLiteral("SampleID"), stored}, {QStringLiteral("BottleNumber"), bottle},
                {QStringLiteral("TypeOfTest"), type}, {QStringLiteral("Result"), result},
                {QStringLiteral("RunDateTime"), QDateTime(QDate(2026, 3, 2), at)},
                {QStringLiteral("TTD"), 12.5}, {QStringLiteral("Valid"), valid}});
}

qv::FlexGrid* gBC(frmEditMicrobiologyNew& f)
{
    return f.findChild<qv::FlexGrid*>(QStringLiteral("gBC"));
}

QPushButton* vitek(frmEditMicrobiologyNew& f, int i)
{
    return f.findChild<QPushButton*>(QStringLiteral("cmdVitek_%1").arg(i));
}

} // namespace

class TestBloodCulture : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        qv::BoxHook::reset();
        addSite(QStringLiteral("BC"), QStringLiteral("Blood Culture"), 1);
        setUpSite(QStringLiteral("Blood Culture"), {12});
        addSiteDetails(Stored, QStringLiteral("Blood Culture"));
    }
    void cleanup() { qv::BoxHook::reset(); }

    void bottleLettersIgnoreCase_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("letter");
        QTest::newRow("default aerobic") << "" << "BSA" << "A";
        QTest::newRow("lower-case code") << "" << "bsn" << "N";
        QTest::newRow("FAN") << "" << "BFA" << "F";
        QTest::newRow("lower-case option") << "aer" << "AER" << "A";
        QTest::newRow("unknown") << "" << "XYZ" << "";
    }
    void bottleLettersIgnoreCase()
    {
        QFETCH(QString, option);
        QFETCH(QString, type);
        QFETCH(QString, letter);
        if (!option.isEmpty())
            qv::SaveOptionSetting(QStringLiteral("BcAerobicBottle"), option);
        QCOMPARE(qv::micro::BottleLetter(type), letter);
    }

    // Readings "**" are never listed; "No info available" only with a request.
    void hiddenReadingsAndRequests()
    {
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("**"), QTime(10, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        QCOMPARE(gBC(*f)->rows(), 2);
        QVERIFY(gBC(*f)->textMatrix(1, 1).isEmpty());
        QVERIFY(gBC(*f)->textMatrix(1, 3).isEmpty());

        qv::micro::SaveBloodCultureRequest(Typed);
        loadSample(*f, Typed);
        QCOMPARE(gBC(*f)->textMatrix(1, 3), QStringLiteral("No info available"));
        QCOMPARE(row(QStringLiteral("SELECT RequestedBy FROM BloodCultureRequests WHERE SampleID = ?"), {Typed})[0]
                     .toString(),
                 qv::UserName);
    }

    // Newest reading first; order buttons from the bottle's order state; two
    // aerobic bottles share one order row; an isolate makes "Resulted".
    void readingsAndOrders()
    {
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("*"), QTime(10, 0));
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("+"), QTime(14, 0), 1);
        addReading(Stored, QStringLiteral("B2"), QStringLiteral("BSN"), QStringLiteral("+"), QTime(12, 0));
        addReading(Stored, QStringLiteral("B3"), QStringLiteral("BSA"), QStringLiteral("+"), QTime(11, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        auto* g = gBC(*f);
        QCOMPARE(g->textMatrix(1, 3), QStringLiteral("Positive"));
        QCOMPARE(g->textMatrix(1, 0), QStringLiteral("02/03/26 14:00"));
        QCOMPARE(g->textMatrix(4, 3), QStringLiteral("Negative to date. Still under Test"));
        QCOMPARE(g->cellPicture(1, 5), qv::GridPicture::Tick);
        QVERIFY(vitek(*f, 0)->isEnabled());
        QCOMPARE(vitek(*f, 0)->text(), QStringLiteral("Order on Vitek"));

        // Without name or date of birth nothing is ordered.
        vitek(*f, 0)->click();
        QCOMPARE(qv::BoxHook::texts().last(),
                 QStringLiteral("Patient name and date of birth must be provided before ordering to vitek"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BactOrders"), {}), 0);

        f->txtName->setText(QStringLiteral("Doe, Jane"));
        f->txtDoB->setText(QStringLiteral("01/02/1970"));
        vitek(*f, 0)->click();
        QCOMPARE(vitek(*f, 0)->text(), QStringLiteral("Requested"));
        vitek(*f, 2)->click(); // the other aerobic bottle
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BactOrders WHERE SampleID = ? AND TestRequested = 'A'"),
                       {Typed}),
                 1);

        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 4},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Coliforms")}});
        loadSample(*f, Typed);
        QCOMPARE(vitek(*f, 0)->text(), QStringLiteral("Requested"));
        QCOMPARE(vitek(*f, 1)->text(), QStringLiteral("Resulted"));
        QVERIFY(!vitek(*f, 1)->isEnabled());
        QCOMPARE(qv::micro::IsVitekOrdered(Typed, Stored, QStringLiteral("F")), -1);
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), Stored}, {QStringLiteral("IsolateNumber"), 2},
                    {QStringLiteral("OrganismGroup"), QStringLiteral("Coliforms")}});
        QCOMPARE(qv::micro::IsVitekOrdered(Typed, Stored, QStringLiteral("A")), 2);
    }

    // The "Valid" cell toggles the stored validity of every reading of the bottle.
    void validCellToggles()
    {
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("*"), QTime(10, 0));
        addReading(Stored, QStringLiteral("B1"), QStringLiteral("BSA"), QStringLiteral("-"), QTime(14, 0));
        auto f = openScreen();
        loadSample(*f, Typed);
        auto* g = gBC(*f);
        g->clickCell(1, 3); // another column: nothing
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE Valid = 1"), {}), 0);
        g->clickCell(1, 5);
        QCOMPARE(g->cellPicture(1, 5), qv::GridPicture::Tick);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE Valid = 1"), {}), 2);
        g->clickCell(1, 5);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BloodCultureResults WHERE Valid = 1"), {}), 0);
    }

    // The identification screen works on isolates 1 to 6: emptying isolate 2
    // deletes its row and keeps 5 and 6; the sample screen's tab never
    // touches 5 and 6.
    void identificationScreen()
    {
        for (int n : {2, 5, 6}) {
            qv::micro::IdentEntry e;
            e.gram = QStringLiteral("Gram negative rods %1").arg(n);
            qv::micro::SaveIdent(Stored, n, e);
        }
        auto& s = qv::Screen::instance<qv::frmEditIdentification>();
        qv::BloodCultureHeader h;
        h.lblSampleID = QString::number(Typed);
        h.lblName = QStringLiteral("Doe, Jane");
        s.setHeader(h);
        s.show();
        QCOMPARE(s.cmbGram[5]->currentText(), QStringLiteral("Gram negative rods 5"));
        s.cmbGram[2]->setEditText(QString());
        QTest::mouseClick(s.txtReincubation[1], Qt::LeftButton);
        QTest::mouseClick(s.txtReincubation[1], Qt::LeftButton);
        QCOMPARE(s.txtReincubation[1]->text(), QStringLiteral("Done"));
        // An activation (back from another screen) keeps what is not saved.
        s.activate();
        QCOMPARE(s.txtReincubation[1]->text(), QStringLiteral("Done"));
        s.cmdSaveMicro_Click();
        const auto stored = qv::micro::LoadIdent(Stored, 1, 6);
        QCOMPARE(stored.keys(), (QList<int>{1, 5, 6}));
        s.cmdCancel_Click();
    }
};

QV_TEST(TestBloodCulture)
#include "tst_bloodculture.moc"
