// A telephoned result's sentence goes into the comment the sample screen shows
// (the general entry screen's department comments, the microbiology screen's
// demographic comment) and into the comment store at once. The screen takes
// that write as its own: nothing asked for a box nobody touched, typing made
// before the call kept with the sentence after it, and a later Save of the
// typing not refused as changed at another workstation; a second call adds no
// second sentence.
#include "ExampleSite.h"
#include "SampleScreens.h"
#include "ScreenWalk.h"
#include "app/ScreenTable.h"
#include "db/Sql.h"
#include "frame/core/Globals.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Screen.h"
#include "history/screens/frmPhoneLog.h"
#include "shell/ScreenRegistry.h"
#include "support/TestSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;

namespace tst_callcomments {

// Records a call for the departments ticked, as a user does on the phone log.
void recordCall(const QList<int>& ticked)
{
    // The action is queued before the caller clicks cmdPhone, and it runs on the dialog that the
    // click opens. `ticked` is captured by value because this function has returned by then.
    BoxHook::pushAction([ticked](QDialog& d) {
        auto& p = static_cast<frmPhoneLog&>(d);
        for (int i : ticked)
            p.chkDiscipline[size_t(i)]->click();
        // The GP option decides which combo names the person phoned. "Ward 4" is typed only when
        // that combo is blank, so a receiver the screen already filled in is kept.
        QComboBox* to = p.optGP->isChecked() ? p.cmbGP : p.cmbWard;
        if (to->currentText().trimmed().isEmpty())
            to->setEditText(QStringLiteral("Ward 4"));
        QTest::keyClicks(p.txtComment, QStringLiteral("Results"));
        p.cmdSave->click();
    });
}

QString stored(qint64 sample, const QString& discipline)
{
    return db::scalar(0, QStringLiteral("SELECT Comment FROM Observations WHERE SampleID = ? AND Discipline = ?"),
                      {sample, discipline})
        .toString();
}

// Runs `round` on the screen of a main-menu item, with a sample loaded.
void onSample(const QString& item, const QString& sample, const std::function<void(Screen&)>& round)
{
    bool ran = false;
    // The locals are captured by reference, so this action has to run before openScreen returns
    // below.
    BoxHook::pushAction([&](QDialog& d) {
        auto* s = qobject_cast<Screen*>(&d);
        // A dialog that is not a Screen leaves `ran` false, and the check at the end then fails
        // instead of the round being skipped silently.
        if (!s)
            return;
        ran = true;
        apptest::loadSample(*s, sample);
        // The round may close the screen itself, as the Escape step of the test does, so the
        // screen is touched afterwards only through a guarded pointer.
        QPointer<Screen> alive(s);
        round(*s);
        // A failed QVERIFY or QCOMPARE returns only from the round's lambda and leaves the screen
        // open. Old box actions are cleared, No is queued for up to four questions, and the
        // pending changes are dropped before the unload.
        if (alive && alive->isVisible()) {
            BoxHook::reset();
            for (int i = 0; i < 4; ++i)
                BoxHook::push(vbNo);
            alive->leaveGuard().drop();
            alive->unload();
        }
    });
    openScreen(item);
    BoxHook::reset();
    QVERIFY(ran);
}

} // namespace tst_callcomments

using namespace tst_callcomments;

// Each data row opens one screen, optionally types, records one or two calls, then checks the
// store, the box, the save and a silent close in that order. Later checks rely on the state the
// earlier ones left.
class TestCallComments : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row, not once per class, so each row sets up the site
    // again before it counts calls and sentences.
    void init() { apptest::openSiteWithScreens(); }
    void cleanupTestCase() { clearScreenOpeners(); }

    void aCallsSentenceIsTakenAsLoaded_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("micro");
        QTest::addColumn<QString>("callBox");    // the comment the call writes
        QTest::addColumn<QString>("discipline"); // its comment-store word
        // These are indexes into the phone log's chkDiscipline boxes: 1 goes with the Biochemistry
        // rows, 6 with the Demographic ones.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<QString>("typedBox");   // typed into before the call ("" none)
        QTest::addColumn<QString>("typedDiscipline");
        QTest::addColumn<int>("calls");
        const QString entry = QStringLiteral("mEditAll");
        const QString micro = QStringLiteral("mnuEditMicrobiology");
        QTest::newRow("entry screen, nothing typed: no question")
            << entry << false << "txtBioComment" << "Biochemistry" << QList<int>{1} << "" << "" << 1;
        QTest::newRow("entry screen, typed in the same comment: kept, the sentence after it, saved")
            << entry << false << "txtBioComment" << "Biochemistry" << QList<int>{1} << "txtBioComment" << "Biochemistry"
            << 1;
        QTest::newRow("entry screen, typed in another comment: saved, not refused")
            << entry << false << "txtBioComment" << "Biochemistry" << QList<int>{1} << "txtCoagComment" << "Coagulation"
            << 1;
        QTest::newRow("entry screen, a second call adds no second sentence")
            << entry << false << "txtBioComment" << "Biochemistry" << QList<int>{1} << "" << "" << 2;
        QTest::newRow("microbiology screen, nothing typed: shown, no question")
            << micro << true << "txtDemographicComment" << "Demographic" << QList<int>{6} << "" << "" << 1;
        QTest::newRow("microbiology screen, typed in the comment: kept, the sentence after it, saved")
            << micro << true << "txtDemographicComment" << "Demographic" << QList<int>{6} << "txtDemographicComment"
            << "Demographic" << 1;
        QTest::newRow("microbiology screen, a second call adds no second sentence")
            << micro << true << "txtDemographicComment" << "Demographic" << QList<int>{6} << "" << "" << 2;
    }
    void aCallsSentenceIsTakenAsLoaded()
    {
        QFETCH(QString, item);
        QFETCH(bool, micro);
        QFETCH(QString, callBox);
        QFETCH(QString, discipline);
        QFETCH(QList<int>, ticked);
        QFETCH(QString, typedBox);
        QFETCH(QString, typedDiscipline);
        QFETCH(int, calls);
        // Both screens are given "1" as the sample, but the microbiology rows are stored under 1
        // plus the offset, so the queries must use the shifted number.
        const qint64 sample = micro ? 1 + qint64(MICROOFFSET()) : 1;
        onSample(item, QStringLiteral("1"), [&](Screen& s) {
            auto* box = s.findChild<QPlainTextEdit*>(callBox);
            auto* phone = s.findChild<QPushButton*>(QStringLiteral("cmdPhone"));
            QVERIFY(box && phone && phone->isEnabled());
            QString typed;
            if (!typedBox.isEmpty()) {
                auto* t = s.findChild<QPlainTextEdit*>(typedBox);
                QVERIFY(t);
                t->setFocus();
                // Ctrl+End puts the cursor after any comment already loaded, so the typing is
                // appended to it rather than put in front.
                QTest::keyClick(t, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(t, QStringLiteral(" by hand"));
                typed = t->toPlainText();
            }
            for (int i = 0; i < calls; ++i) {
                // One action is queued for each click; a second call needs its own.
                recordCall(ticked);
                phone->click();
                QApplication::processEvents();
            }
            // Every call is logged, so two calls give two PhoneLog rows while the sentence count
            // below stays at 1.
            QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM PhoneLog WHERE SampleID = ?"), {sample}).toInt(),
                     calls);
            const QString now = stored(sample, discipline);
            QCOMPARE(now.count(QLatin1String("phoned to")), 1);
            QCOMPARE(box->toPlainText().count(QLatin1String("phoned to")), 1);
            // With typing in the same box, the text must begin with all that stood there before
            // the call, then a full stop and a space: "... by hand. " and the sentence. The box is
            // not compared with the store here, as the typing is still unsaved.
            if (typedBox == callBox) {
                QVERIFY2(box->toPlainText().startsWith(typed + QStringLiteral(". ")), qPrintable(box->toPlainText()));
            } else {
                // The box shows the comment as stored.
                QCOMPARE(box->toPlainText().trimmed(), now.trimmed());
            }
            if (!typedBox.isEmpty()) {
                auto* t = s.findChild<QPlainTextEdit*>(typedBox);
                // The call must not mark the user's own typing as saved.
                QVERIFY(s.leaveGuard().changed());
                const QString shown = t->toPlainText();
                // Clearing the recorded texts here means the loop below reads only the boxes
                // raised by this save.
                BoxHook::reset();
                for (int i = 0; i < 4; ++i)
                    BoxHook::push(vbOK);
                QVERIFY2(s.leaveGuard().saveChanged(), qPrintable(BoxHook::texts().join(QLatin1Char('\n'))));
                for (const QString& text : BoxHook::texts())
                    QVERIFY2(!text.contains(QLatin1String("another workstation")), qPrintable(text));
                QCOMPARE(stored(sample, typedDiscipline).trimmed(), shown.trimmed());
                // When the typing was in another comment, this shows that saving it neither
                // removed nor repeated the sentence in the called department's comment.
                QCOMPARE(stored(sample, discipline).count(QLatin1String("phoned to")), 1);
            }
            // Reached with and without typing: in the untyped rows the sentence alone must not
            // count as a change, and in the typed rows the save must have settled everything.
            QVERIFY2(!s.leaveGuard().changed(), qPrintable(s.leaveGuard().changedParts().join(QStringLiteral(", "))));
            BoxHook::reset();
            QPointer<Screen> alive(&s);
            QTest::keyClick(&s, Qt::Key_Escape);
            QApplication::processEvents();
            // No answer is queued for the close, so a question about unsaved changes would show up
            // in this list.
            QCOMPARE(BoxHook::texts(), QStringList());
            QVERIFY(!alive || !alive->isVisible());
        });
    }
};

QV_TEST(TestCallComments)
#include "tst_callcomments.moc"
