// The validate-all confirmation: which sections it offers and what it writes.
#include "MicroFixture.h"
#include "micro/ValidateAll.h"
#include "micro/PrintValidLog.h"
#include "micro/screens/frmValidateAll.h"
#include "frame/widgets/BoxHook.h"
#include "support/RefuseWrites.h"
#include <QCheckBox>
#include <QTest>

using namespace microtest;

// Each slot fills tables for one sample, then either calls ValidateAllOffer and
// ValidateTickedSections directly or drives the frmValidateAll screen, and reads PrintValidLog
// back. The screen tests keep one order: set SampleIDToValidate, show, activate, tick boxes,
// click. A box's index picks its section, and the tests rely on 0 being urine and 1 or 10 being
// the culture.
class TestValidateAll : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each slot. The slots reuse sample 10000002 and count whole tables
    // such as PrintValidLogArc and ErrorLog, so a row left by an earlier slot would change their
    // results.
    void init() { reset(); }

    void offers()
    {
        // Urine with only bookkeeping columns filled offers nothing.
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000001LL}, {QStringLiteral("Healthlink"), 1},
                    {QStringLiteral("UserName"), QStringLiteral("Tester")}});
        auto b = qv::ValidateAllOffer(10000001, true);
        QVERIFY(!b[0].enabled);

        // A culture of a blood-culture site with the tab hidden is offered as C && S.
        addSiteDetails(10000002, QStringLiteral("Blood Culture"));
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), 10000002LL}, {QStringLiteral("IsolateNumber"), 1}});
        b = qv::ValidateAllOffer(10000002, false);
        QVERIFY(b[1].enabled && b[1].visible);
        QVERIFY(!b[10].enabled && !b[10].visible);
        // Only the flag differs from the call before. The culture moves from box 1 to box 10 and
        // box 1 disappears, so one of the two offers it and never both.
        b = qv::ValidateAllOffer(10000002, true);
        QVERIFY(b[10].enabled && !b[1].visible);

        // Two generic results under different test names open boxes 5 and 6 and leave 4 shut, so
        // the test's name decides the box, not the mere presence of a row in GenericResults.
        db::insert(qvtest::conn(), QStringLiteral("GenericResults"),
                   {{QStringLiteral("SampleID"), 10000003LL}, {QStringLiteral("TestName"), QStringLiteral("CSFGlucose")}});
        db::insert(qvtest::conn(), QStringLiteral("GenericResults"),
                   {{QStringLiteral("SampleID"), 10000003LL}, {QStringLiteral("TestName"), QStringLiteral("rsv")}});
        b = qv::ValidateAllOffer(10000003, false);
        QVERIFY(b[6].enabled && b[5].enabled && !b[4].enabled);
    }

    void screenValidatesTheTickedSections()
    {
        addSiteDetails(10000002, QStringLiteral("Blood Culture"));
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), 10000002LL}, {QStringLiteral("IsolateNumber"), 1}});
        // The log row is marked printed but not valid, so the section is still on offer and the
        // validation below has a printed mark to clear.
        db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                   {{QStringLiteral("SampleID"), 10000002LL}, {QStringLiteral("Department"), QStringLiteral("D")},
                    {QStringLiteral("Printed"), 1}, {QStringLiteral("PrintedBy"), QStringLiteral("Printer")}});
        {
            qv::frmValidateAll f;
            f.SampleIDToValidate = 10000002;
            f.show();
            f.activate();
            QVERIFY(!f.isUnloaded());
            // A click with no box ticked must write nothing, which the empty archive shows.
            f.cmdValidateMicro_Click(); // nothing ticked
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLogArc"), {}), 0);
        }
        qv::frmValidateAll f;
        f.SampleIDToValidate = 10000002;
        f.show();
        f.activate();
        f.chkSections[1]->setChecked(true);
        f.cmdValidateMicro_Click();
        const db::Row r = row(QStringLiteral("SELECT * FROM PrintValidLog WHERE SampleID = ? AND Department = 'D'"),
                              {10000002LL});
        // Validating sets the section back to unprinted: Printed goes from 1 to 0 and the
        // printer's name is emptied.
        QCOMPARE(r["Valid"].toInt(), 1);
        QCOMPARE(r["Printed"].toInt(), 0);
        QCOMPARE(r["PrintedBy"].toString(), QString());

        // Everything validated: the screen closes as soon as it is shown.
        qv::frmValidateAll g;
        g.SampleIDToValidate = 10000002;
        g.show();
        g.activate();
        QVERIFY(g.isUnloaded());
    }

    // A validation that fails validates no section and says so.
    void aValidationThatFailsSaysSo()
    {
        addSiteDetails(10000002, QStringLiteral("Blood Culture"));
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), 10000002LL}, {QStringLiteral("IsolateNumber"), 1}});
        // The row has to exist already. Validating then updates it, and an update is what the
        // refusal below blocks; with no row there would be an insert instead.
        db::insert(qvtest::conn(), QStringLiteral("PrintValidLog"),
                   {{QStringLiteral("SampleID"), 10000002LL}, {QStringLiteral("Department"), QStringLiteral("D")}});
        qv::frmValidateAll f;
        f.SampleIDToValidate = 10000002;
        f.show();
        f.activate();
        f.chkSections[1]->setChecked(true);
        // Recording starts after activation, so the list holds just what the click says.
        qv::BoxHook::reset();
        qv::BoxHook::setRecording(true);
        {
            RefuseWrites refuse(QStringLiteral("PrintValidLog"), QStringLiteral("UPDATE"));
            f.cmdValidateMicro_Click();
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList{"\"Validate\" could not be done. Nothing was changed."});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE SampleID = 10000002 AND Valid = 1"), {}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLogArc"), {}), 0);
    }

    // A section validated at another workstation after the offer keeps who
    // validated it and its printed mark; the other ticked section is validated.
    void aSectionValidatedSinceTheOfferKeepsItsValidator()
    {
        addSiteDetails(10000005, QStringLiteral("Wound"));
        db::insert(qvtest::conn(), QStringLiteral("Isolates"),
                   {{QStringLiteral("SampleID"), 10000005LL}, {QStringLiteral("IsolateNumber"), 1}});
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000005LL}, {QStringLiteral("WCC"), QStringLiteral("5")}});
        // The boxes are a snapshot taken before the other workstation writes. They still call the
        // culture open when it no longer is.
        qv::ValidateAllBoxes b = qv::ValidateAllOffer(10000005, false);
        QVERIFY(b[0].enabled && b[1].enabled);
        b[0].ticked = b[1].ticked = true;
        {
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, QStringLiteral("INSERT INTO PrintValidLog (SampleID, Department, Valid, ValidatedBy, "
                                            "Printed) VALUES (10000005, 'D', 1, 'Other', 1)"));
        }
        // This works from the stale boxes, so it has to look at the stored state again when it
        // writes: D is passed over and U is validated under Tester.
        qv::ValidateTickedSections(10000005, b, QStringLiteral("Tester"));
        QCOMPARE(row(QStringLiteral("SELECT ValidatedBy, Printed FROM PrintValidLog WHERE SampleID = 10000005 AND "
                                    "Department = 'D'"),
                     {})[0]
                     .toString(),
                 QStringLiteral("Other"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE SampleID = 10000005 AND Department = "
                                      "'D' AND Printed = 1"),
                       {}),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE SampleID = 10000005 AND Department = "
                                      "'U' AND Valid = 1 AND ValidatedBy = 'Tester'"),
                       {}),
                 1);
    }

    // A read that fails half-way keeps the sections found so far on offer:
    // the urine box stays enabled and can be validated.
    void failedLoadKeepsWhatWasFound()
    {
        db::insert(qvtest::conn(), QStringLiteral("Urine"),
                   {{QStringLiteral("SampleID"), 10000004LL}, {QStringLiteral("WCC"), QStringLiteral("10")}});
        // With the table renamed, the load fails when it comes to read Faeces. The name is put
        // back before the first check, because a failed QVERIFY leaves the slot at once and would
        // leave the table missing for later tests.
        db::exec(0, QStringLiteral("ALTER TABLE Faeces RENAME TO FaecesAway"));
        qv::frmValidateAll f;
        f.SampleIDToValidate = 10000004;
        f.show();
        f.activate();
        db::exec(0, QStringLiteral("ALTER TABLE FaecesAway RENAME TO Faeces"));
        QVERIFY(!f.isUnloaded());
        QVERIFY(f.chkSections[0]->isEnabled());
        QCOMPARE(f.chkSections[0]->text(), QStringLiteral("Urine"));
        QVERIFY(!f.chkSections[2]->isEnabled());
        // The failure is logged once under the form's name and does not escape from activate().
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ErrorLog WHERE ModuleName = 'frmValidateAll'"), {}), 1);
        f.chkSections[0]->setChecked(true);
        f.cmdValidateMicro_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintValidLog WHERE SampleID = ? AND Department = 'U' "
                                      "AND Valid = 1"),
                       {10000004LL}),
                 1);
    }
};

QV_TEST(TestValidateAll)
#include "tst_validateall.moc"
