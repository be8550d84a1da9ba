// The control barcode editor: boxes filled from the rows that exist, Save
// shown by typing, every code stored or none, and the question on closing.
#include "OrderFixture.h"
#include "frame/widgets/basBoxes.h"
#include "orders/screens/frmBarCodes.h"
#include "support/RefuseWrites.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace ordertest;
using qv::frmBarCodes;

namespace {

const QStringList kRows{"ctlCancel", "ctlSave", "ctlClear", "ctlRandom", "ctlFasting", "ctlA",
                        "ctlB",      "ctlFBC",  "ctlESR",   "ctlMonoSpot"}; // no ctlRetics

QStringList storedCodes()
{
    QStringList out;
    for (const db::Row& r : db::rows(0, "SELECT Text, Code FROM BarCodeControl ORDER BY Text"))
        out << r["Text"].toString() + "=" + r["Code"].toString();
    return out;
}

} // namespace

class TestBarCodes : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        reset();
        for (const QString& r : kRows)
            db::insert(qvtest::conn(), "BarCodeControl", {{"Text", r}, {"Code", r.toUpper()}});
        db::insert(qvtest::conn(), "BarCodeControl", {{"Text", "ctlMalaria"}, {"Code", "MAL"}});
    }

    void loadAndSave()
    {
        db::exec(0, "UPDATE BarCodeControl SET Text = ' CTLFBC ' WHERE Text = 'ctlFBC'");
        auto f = std::make_unique<frmBarCodes>();
        f->show();
        QCOMPARE(f->txtSave->text(), QString("CTLSAVE"));
        QCOMPARE(f->txtFBC->text(), QString("CTLFBC"));
        QCOMPARE(f->txtRetics->text(), QString());
        QVERIFY(f->cmdSave->isHidden());

        QTest::keyClicks(f->txtRetics, "R1");
        f->txtSave->clear();
        QTest::keyClicks(f->txtESR, "2");
        QVERIFY(!f->cmdSave->isHidden());
        f->cmdSave->click();
        QVERIFY(f->cmdSave->isHidden());
        const QStringList codes = storedCodes();
        QVERIFY(codes.contains("ctlSave="));        // an empty box stores an empty code
        QVERIFY(codes.contains("ctlESR=CTLESR2"));
        QVERIFY(codes.contains("ctlMalaria=MAL"));  // not shown, not changed
        QVERIFY(codes.contains("ctlRetics=R1"));    // its missing row made, as the box showed
        QCOMPARE(codes.size(), kRows.size() + 2);
        f->unload();
        auto again = std::make_unique<frmBarCodes>();
        again->show();
        QCOMPARE(again->txtRetics->text(), QString("R1"));
    }

    // One code for two functions is refused before anything is stored: a
    // scan would run the other one.
    void sharedCodeRefused_data()
    {
        QTest::addColumn<QString>("fbc");
        QTest::addColumn<QString>("message");
        QTest::newRow("the same code") << "CTLSAVE" << "The code CTLSAVE is given to both Save and FBC.\nEach needs a code of its own.";
        QTest::newRow("as a scan reads it") << " ctlsave " << "The code ctlsave is given to both Save and FBC.\nEach needs a code of its own.";
        QTest::newRow("an empty box clashes with nothing") << "" << "";
    }
    void sharedCodeRefused()
    {
        QFETCH(QString, fbc);
        QFETCH(QString, message);
        const QStringList before = storedCodes();
        auto f = std::make_unique<frmBarCodes>();
        f->show();
        f->txtFBC->setText(fbc);
        f->txtClear->clear();
        QTest::keyClicks(f->txtClear, "C9");
        if (!message.isEmpty())
            qv::BoxHook::push(qv::vbOK);
        f->cmdSave->click();
        if (message.isEmpty()) {
            QVERIFY(f->cmdSave->isHidden());
            QVERIFY(storedCodes().contains("ctlClear=C9"));
            return;
        }
        QCOMPARE(qv::BoxHook::last().text, message);
        QCOMPARE(storedCodes(), before);
        QVERIFY(!f->cmdSave->isHidden());
    }

    // Only the code typed is written, over the code read; the others keep
    // what they hold (a code stored with an outer blank too). A row changed
    // or deleted at another workstation meanwhile refuses the save in one
    // sentence, the typing still on show.
    void savesOnlyTheCodeTyped_data()
    {
        QTest::addColumn<QString>("meanwhile"); // "", "changed" or "deleted"
        QTest::newRow("a code edited") << "";
        QTest::newRow("a code changed meanwhile elsewhere") << "changed";
        QTest::newRow("a row deleted meanwhile") << "deleted";
    }
    void savesOnlyTheCodeTyped()
    {
        QFETCH(QString, meanwhile);
        db::exec(0, "UPDATE BarCodeControl SET Code = ' SV ' WHERE Text = 'ctlSave'");
        auto f = std::make_unique<frmBarCodes>();
        f->show();
        QVERIFY(f->cmdSave->isHidden());
        QTest::keyClicks(f->txtESR, "2");
        QVERIFY(!f->cmdSave->isHidden());
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        if (meanwhile == "changed")
            db::exec(other, "UPDATE BarCodeControl SET Code = 'THEIRS' WHERE Text = 'ctlESR'");
        else if (meanwhile == "deleted")
            db::exec(other, "DELETE FROM BarCodeControl WHERE Text = 'ctlESR'");
        qv::BoxHook::push(qv::vbOK);
        f->cmdSave->click();
        QVERIFY(storedCodes().contains("ctlSave= SV "));
        if (meanwhile.isEmpty()) {
            QVERIFY(storedCodes().contains("ctlESR=CTLESR2"));
            QVERIFY(f->cmdSave->isHidden());
            QVERIFY(f->unload());
            QVERIFY(qv::BoxHook::shown().isEmpty());
            return;
        }
        QCOMPARE(qv::BoxHook::last().text,
                 QString("The list of control codes was changed at another workstation after you opened it (ESR). "
                         "Nothing was saved; your entries are still on the screen."));
        QCOMPARE(storedCodes().contains("ctlESR=THEIRS"), meanwhile == "changed");
        QCOMPARE(f->txtESR->text(), QString("CTLESR2"));
        qv::BoxHook::push(qv::vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(qv::BoxHook::last().text, QString("Cancel without Saving?"));
        // A second Save writes the code typed knowingly (a row deleted is made again).
        f->cmdSave->click();
        QVERIFY(storedCodes().contains("ctlESR=CTLESR2"));
        QVERIFY(storedCodes().contains("ctlSave= SV "));
        QVERIFY(f->cmdSave->isHidden());
    }

    // A failure half-way stores none of the codes and keeps Save on show.
    void refusedUpdateStoresNone()
    {
        const QStringList before = storedCodes();
        auto f = std::make_unique<frmBarCodes>();
        f->show();
        for (QLineEdit* box : {f->txtCancel, f->txtSave, f->txtA, f->txtMonoSpot})
            QTest::keyClicks(box, "X");
        {
            // The sixth update in saving order is ctlA's.
            RefuseWrites refuse("BarCodeControl", "UPDATE", "old.Text = 'ctlA'");
            qv::BoxHook::push(qv::vbOK);
            f->cmdSave->click();
        }
        QCOMPARE(qv::BoxHook::last().text, QString("The codes were not saved."));
        QCOMPARE(storedCodes(), before);
        QVERIFY(!f->cmdSave->isHidden());

        qv::BoxHook::push(qv::vbNo);
        QVERIFY(!f->unload());
        QCOMPARE(qv::BoxHook::last().text, QString("Cancel without Saving?"));
        qv::BoxHook::push(qv::vbYes);
        QVERIFY(f->unload());
    }
};

QV_TEST(TestBarCodes)
#include "tst_barcodes.moc"
