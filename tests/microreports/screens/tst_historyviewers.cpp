// The microbiology history screens as a user works them: the audit viewer's
// options and trail and its print, the archive viewer's departments, its
// lines and its hand-over to the audit viewer, and the isolate and
// sensitivity grids read again at every activation.
#include "MicroReportFixture.h"
#include "db/Connection.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/LinePrinter.h"
#include "microreports/screens/frmArchiveMicro.h"
#include "microreports/screens/frmAuditMicro.h"
#include "microreports/screens/frmManageIsolates.h"
#include "microreports/screens/frmManageSensitivities.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

using namespace microreporttest;

namespace {

namespace tst_historyviewers {

// Semen rows are stored under the typed number plus this offset, so sample 4 is inserted as 4 +
// 50000000 = 50000004. The same value goes into qv::SEMENOFFSET in init(); if the two differed,
// the semen tests would insert rows that the screens do not look for.
constexpr qint64 SemenOffset = 50000000;

// Leaves one urine row with a single audited change, WCC from 5 to 50. The tests rely on these
// exact values when they look for "Ann Changed 5 to 50" in the trail.
void changedUrine(int typed)
{
    db::exec(0, "INSERT INTO Urine (SampleID, WCC) VALUES (?, '5')", {stored(typed)});
    // The user is set after the insert and before the update, so the change itself is made under
    // Ann's name.
    db::Cnxn(0).setAuditUser("Ann");
    db::exec(0, "UPDATE Urine SET WCC = '50' WHERE SampleID = ?", {stored(typed)});
    // Cleared again so that later statements on connection 0 are not made in Ann's name.
    db::Cnxn(0).setAuditUser(QString());
}

// Asks for the instance only once the screen is known to be loaded, so cleanup() can name all the
// screens although a test opens just one or two of them.
template <class T>
void close()
{
    if (qv::Screen::isLoaded<T>())
        qv::Screen::instance<T>().unload();
}

} // namespace tst_historyviewers

} // namespace

class TestHistoryViewers : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and each data row. The semen offset is set after
    // reset(), so what the test sees is this value and not one left by the reset.
    void init()
    {
        reset();
        qv::SEMENOFFSET.setAll(double(tst_historyviewers::SemenOffset));
        qv::LinePrinter::setPdfFolder(qvtest::tempDir());
    }
    // Runs after each test, also after one that failed halfway, so a screen left open does not
    // reach the next test.
    void cleanup()
    {
        tst_historyviewers::close<qv::frmAuditMicro>();
        tst_historyviewers::close<qv::frmArchiveMicro>();
        tst_historyviewers::close<qv::frmManageIsolates>();
        tst_historyviewers::close<qv::frmManageSensitivities>();
        // Counted after the screens are unloaded, so an error logged while closing fails the test
        // as well. A test here passes only if it leaves the error log empty.
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    void auditViewerFillsOptionsAndWritesTheTrail()
    {
        tst_historyviewers::changedUrine(4);
        auto& f = qvtest::openScreen<qv::frmAuditMicro>();
        // Nothing has been started yet, so no department may be offered.
        for (QRadioButton* o : f.optDept)
            QVERIFY(!o->isEnabled());
        QTest::keyClicks(f.txtSampleID, "4");
        f.cmdStart->click();
        QVERIFY(f.optDept[2]->isEnabled());
        // The sample has a urine row that was altered, which gives Changes; a row without
        // alterations gives Rows, as the semen test below shows.
        QCOMPARE(f.optionState(2), qv::HistoryOptionState::Changes);
        // The colour is read from the Active group by name, so the check does not depend on
        // whether the test window has the focus.
        QCOMPARE(f.optDept[2]->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
        // Only the Urine table was given a row for this sample, so option 0 has nothing to show
        // and stays disabled.
        QVERIFY(!f.optDept[0]->isEnabled());
        f.optDept[2]->click();
        const QString text = f.rtb->toPlainText();
        QVERIFY2(text.contains("Audit Trail for Urine") && text.contains("Ann Changed 5 to 50"), qPrintable(text));

        f.cmdPrint->click();
        const QString printed = qvtest::pdfText(qv::Printer().lastDocument());
        QVERIFY2(printed.contains("Audit Trail for Urine") && printed.contains("Changed 5 to 50"), qPrintable(printed));
    }

    void auditViewerOfASemenSample()
    {
        // The row goes in under 50000004 while the screen below is given the typed number 4, so
        // finding it proves that the viewer adds the offset for a semen sample.
        const qint64 semen = 4 + tst_historyviewers::SemenOffset;
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume) VALUES (?, '2.0')", {semen});
        // No Start is pressed in this test: with the number set this way, the options are expected
        // to be filled once the screen is open.
        auto& f = qvtest::openScreen<qv::frmAuditMicro>([](qv::frmAuditMicro& s) {
            s.SemenSample = true;
            s.setSampleID("4");
        });
        // One insert and no update: the option has a row but no change, and its trail says so in
        // words instead of staying empty.
        QCOMPARE(f.optionState(11), qv::HistoryOptionState::Rows);
        f.optDept[11]->click();
        QVERIFY(f.rtb->toPlainText().contains("No Changes Made."));
    }

    void archiveViewerOpensOnMicroAndKeepsTheChosenDepartment()
    {
        const qint64 semen = 6 + tst_historyviewers::SemenOffset;
        db::exec(0, "INSERT INTO SemenResults (SampleID, Volume, UserName) VALUES (?, '2.0', 'Ann')", {semen});
        // The number is handed over as a plain 6, without the offset, and appears that way in the
        // box.
        auto& f = qvtest::openScreen<qv::frmArchiveMicro>([](qv::frmArchiveMicro& s) { s.SID = 6; });
        QVERIFY(f.optMS[0]->isChecked());
        QCOMPARE(f.txtSampleID->text(), QString("6"));
        // The viewer opens on the micro department, where the semen row stored under 50000006 must
        // not be offered.
        QVERIFY(!f.optDept[11]->isEnabled());
        // Changing the department is enough to read the options again; no Start is pressed.
        f.optMS[1]->click();
        QCOMPARE(f.optionState(11), qv::HistoryOptionState::Rows);
        // Coming back to the screen keeps the semen number.
        f.deactivate();
        // The second activation must neither fall back to the micro department nor lose the
        // options, although the screen opened on micro.
        f.activate();
        QCOMPARE(f.department(), qv::ArchiveDepartment::Semen);
        QCOMPARE(f.optionState(11), qv::HistoryOptionState::Rows);
        // Any mouse button released over the option writes its lines.
        QTest::mouseClick(f.optDept[11], Qt::RightButton, {}, f.optDept[11]->rect().center());
        // A single row without older versions gives just the entry line, with the name taken from
        // UserName.
        QCOMPARE(f.rtb->toPlainText(), QString("Original Entry by Ann\n\n"));
    }

    void archiveViewerHandsUrineToTheAuditViewer()
    {
        tst_historyviewers::changedUrine(8);
        auto& f = qvtest::openScreen<qv::frmArchiveMicro>();
        QTest::keyClicks(f.txtSampleID, "8");
        f.cmdStart->click();
        QCOMPARE(f.optionState(2), qv::HistoryOptionState::Rows); // no older archive rows, a current row
        QString typed;
        bool urineOffered = false;
        // Queued before the option is used, because the audit viewer opens as a dialog inside that
        // call. What it shows is copied into local variables, as it can only be looked at while it
        // is open.
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& audit = static_cast<qv::frmAuditMicro&>(d);
            typed = audit.txtSampleID->text();
            urineOffered = audit.optionState(2) == qv::HistoryOptionState::Changes;
            // The action has to close the dialog itself, so that optDept_MouseUp can return to the
            // test.
            audit.unload();
        });
        f.optDept_MouseUp(2);
        // Confirms that the dialog met was the audit viewer; the static_cast in the action does
        // not check this.
        QCOMPARE(qv::BoxHook::last().kind, QString("frmAuditMicro"));
        QCOMPARE(typed, QString("8"));
        QVERIFY(urineOffered);
        // The urine history belongs to the audit viewer, so the archive viewer's own text stays
        // empty.
        QVERIFY(f.rtb->toPlainText().isEmpty());
    }

    // An option shows the history of the sample whose options are shown
    // (read at Start), never of a number typed in the box since and not
    // started.
    void anOptionShowsTheSampleStarted_data()
    {
        QTest::addColumn<bool>("archive");
        QTest::newRow("audit viewer: the trail of the sample started") << false;
        QTest::newRow("archive viewer: the urine trail handed on for the sample started") << true;
    }
    void anOptionShowsTheSampleStarted()
    {
        QFETCH(bool, archive);
        tst_historyviewers::changedUrine(4);
        if (!archive) {
            auto& f = qvtest::openScreen<qv::frmAuditMicro>();
            QTest::keyClicks(f.txtSampleID, "4");
            f.cmdStart->click();
            // The box now says 5, but Start is not pressed. Sample 5 has no urine row, so a viewer
            // that read the box again would not find Ann's change.
            f.txtSampleID->setText(QStringLiteral("5"));
            f.optDept[2]->click();
            const QString text = f.rtb->toPlainText();
            QVERIFY2(text.contains("Ann Changed 5 to 50"), qPrintable(text));
            return;
        }
        auto& f = qvtest::openScreen<qv::frmArchiveMicro>();
        QTest::keyClicks(f.txtSampleID, "4");
        f.cmdStart->click();
        f.txtSampleID->setText(QStringLiteral("5"));
        QString handed;
        qv::BoxHook::pushAction([&](QDialog& d) {
            auto& audit = static_cast<qv::frmAuditMicro&>(d);
            handed = audit.txtSampleID->text();
            audit.unload();
        });
        f.optDept_MouseUp(2);
        // The audit viewer must receive the started number 4, not the 5 standing in the box.
        QCOMPARE(handed, QString("4"));
    }

    void archiveViewerWritesEnteredByAndChanges()
    {
        // The current row holds Ward 2 and the archived row below holds Ward 1, so the history has
        // exactly one change of ward. Ann is the operator of the older row, which makes her the
        // author of the original entry.
        db::exec(0, "INSERT INTO Demographics (SampleID, Ward, Operator) VALUES (?, 'Ward 2', 'Bob')", {stored(9)});
        db::exec(0, "INSERT INTO ArcDemographics (SampleID, Ward, Valid, Pregnant, PenicillinAllergy, Operator, "
                    "DateTimeOfArchive, ArchiveOperator) VALUES (?, 'Ward 1', 0, 0, 0, 'Ann', ?, 'Bob')",
                 {stored(9), QDateTime(QDate(2026, 3, 2), QTime(9, 30))});
        auto& f = qvtest::openScreen<qv::frmArchiveMicro>();
        QTest::keyClicks(f.txtSampleID, "9");
        f.cmdStart->click();
        QCOMPARE(f.optionState(9), qv::HistoryOptionState::Changes);
        f.optDept_MouseUp(9);
        // The change is headed by the archive time, 2 March 2026 at 9:30, written with a two-digit
        // year and seconds.
        QCOMPARE(f.rtb->toPlainText(),
                 QString("Original Entry by Ann\n\n02/03/26 09:30:00\nWard changed from Ward 1 to Ward 2 by Bob\n\n"));
        f.bPrint->click();
        QVERIFY(qvtest::pdfText(qv::Printer().lastDocument()).contains("Ward changed from Ward 1 to Ward 2"));
    }

    void isolateScreenRefillsAtEveryActivation()
    {
        db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName) VALUES (?, 1, 'E. coli')", {stored(2)});
        auto& f = qvtest::openScreen<qv::frmManageIsolates>([](qv::frmManageIsolates& s) { s.setSampleID("2"); });
        QCOMPARE(f.lblSampleID->text(), QString("2"));
        // One heading row plus one isolate gives 2.
        QCOMPARE(f.grdCurrent->rows(), 2);
        QCOMPARE(f.grdCurrent->textMatrix(1, 2), QString("E. coli"));
        // An empty table keeps the heading and one empty row.
        QCOMPARE(f.grdRepeat->rows(), 2);
        QCOMPARE(f.grdRepeat->textMatrix(1, 0), QString());
        db::exec(0, "INSERT INTO Isolates (SampleID, IsolateNumber, OrganismName) VALUES (?, 2, 'Proteus')", {stored(2)});
        db::exec(0, "INSERT INTO IsolatesRepeats (SampleID, IsolateNumber, OrganismName) VALUES (?, 1, 'Klebsiella')", {stored(2)});
        // The rows just inserted may appear only through a new reading, so the screen is left and
        // entered again.
        f.deactivate();
        f.activate();
        // Heading plus isolates 1 and 2. A refill that appended to the old rows instead of
        // replacing them would give more than 3.
        QCOMPARE(f.grdCurrent->rows(), 3);
        QCOMPARE(f.grdRepeat->textMatrix(1, 2), QString("Klebsiella"));
        QCOMPARE(f.grdArc->cols(), 6);
    }

    void sensitivityScreenShowsItsGrids()
    {
        db::exec(0, "INSERT INTO Sensitivities (SampleID, IsolateNumber, AntibioticCode, RSI) VALUES (?, 1, 'AMP', 'S')",
                 {stored(2)});
        auto& f = qvtest::openScreen<qv::frmManageSensitivities>([](qv::frmManageSensitivities& s) { s.setSampleID("2"); });
        QCOMPARE(f.windowTitle(), QString("Quorvane - Sensitivities"));
        QCOMPARE(f.grdCurrent->cols(), 13);
        // The archive grid is two columns wider than the current one, 15 against 13.
        QCOMPARE(f.grdArc->cols(), 15);
        // Row 0 is the heading, so the first result is in row 1, with the antibiotic code in
        // column 1 and the RSI value in column 7.
        QCOMPARE(f.grdCurrent->textMatrix(1, 1), QString("AMP"));
        QCOMPARE(f.grdCurrent->textMatrix(1, 7), QString("S"));
    }
};

QV_TEST(TestHistoryViewers)
#include "tst_historyviewers.moc"
