// The edit model: a record keeps what it loaded and computes what changed; a
// box shows a stored value whole and stores only what its rule can store; the
// one guard asks only when something changed; a save refused because the row
// changed elsewhere keeps the typing.
#include "db/GuardedWrite.h"
#include "db/Sql.h"
#include "frame/core/BoxRules.h"
#include "frame/core/EditRows.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/LeaveGuard.h"
#include "frame/widgets/Screen.h"
#include "frame/widgets/basBoxes.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;

namespace tst_editrecord {

// A screen of one record: a ward, clinical details over lines, an age as a
// number and a tick.
class frmEditProbe : public Screen {
    Q_OBJECT
public:
    frmEditProbe()
    {
        auto* l = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{txtWard = new QLineEdit, txtCl = new QPlainTextEdit,
                                                          txtAge = new QLineEdit, chkUrgent = new QCheckBox,
                                                          cmdExit = new QPushButton(QStringLiteral("Exit"))})
            l->addWidget(w);
        txtWard->setObjectName(QStringLiteral("txtWard"));
        cmdExit->setObjectName(QStringLiteral("cmdExit"));
        connect(cmdExit, &QPushButton::clicked, this, [this] { unload(); });
        rec = new EditRecord(this, QStringLiteral("Sample Details"));
        rec->bind(txtWard, QStringLiteral("Ward"), BoxRule::text(10), QStringLiteral("Ward"))
            .bind(txtCl, QStringLiteral("ClDetails"), BoxRule::lines(30), QStringLiteral("Clinical Details"))
            .bind(txtAge, QStringLiteral("Age"), BoxRule::number(), QStringLiteral("Age"))
            .bind(chkUrgent, QStringLiteral("Urgent"), BoxRule::flag());
        leaveGuard().watch(rec);
        leaveGuard().setSave([this] {
            ++saves;
            return saveAnswer;
        });
    }
    QLineEdit* txtWard;
    QPlainTextEdit* txtCl;
    QLineEdit* txtAge;
    QCheckBox* chkUrgent;
    QPushButton* cmdExit;
    EditRecord* rec;
    int saves = 0;
    bool saveAnswer = true;
};

db::Row storedRow(const QString& ward, const QString& cl, const QVariant& age = QVariant(), int urgent = 0)
{
    return db::Row({QStringLiteral("Ward"), QStringLiteral("ClDetails"), QStringLiteral("Age"), QStringLiteral("Urgent")},
                   QList<QVariant>{ward, cl, age, urgent});
}

void typeInto(QWidget* w, const QString& text)
{
    w->setFocus();
    QTest::keyClicks(w, text);
}

} // namespace tst_editrecord

using namespace tst_editrecord;

class TestEditRecord : public QObject {
    Q_OBJECT
private slots:
    void init() { qvtest::clean(); }

    // What is loaded is shown whole and counts as unchanged, whatever its
    // length, line ends or blanks.
    void aLoadShowsTheStoredValueWholeAndChangesNothing_data()
    {
        QTest::addColumn<QString>("ward");
        QTest::addColumn<QString>("cl");
        QTest::newRow("a ward longer than its box") << "Too numerous to count" << "";
        QTest::newRow("details stored with CR LF") << "A" << "line one\r\nline two";
        QTest::newRow("a ward with an outer blank") << "Ward A " << "x";
    }
    void aLoadShowsTheStoredValueWholeAndChangesNothing()
    {
        QFETCH(QString, ward);
        QFETCH(QString, cl);
        frmEditProbe f;
        f.rec->load(storedRow(ward, cl, 40));
        QCOMPARE(f.txtWard->text(), ward);
        QCOMPARE(f.txtCl->toPlainText(), ShownLines(cl));
        QVERIFY(!f.rec->changed());
        QVERIFY(f.rec->changes().isEmpty());
    }

    // Typing is compared with the state at load, never marked.
    void changedIsComputed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("changed");
        QTest::newRow("typed and rubbed out again") << "x\b" << false;
        QTest::newRow("a blank added after the text") << " " << false;
        QTest::newRow("a letter added") << "x" << true;
    }
    void changedIsComputed()
    {
        QFETCH(QString, typed);
        QFETCH(bool, changed);
        frmEditProbe f;
        f.show();
        f.rec->load(storedRow(QStringLiteral("Ward A"), {}, 40));
        f.txtWard->setFocus();
        f.txtWard->end(false);
        for (QChar c : typed)
            if (c == QLatin1Char('\b'))
                QTest::keyClick(f.txtWard, Qt::Key_Backspace);
            else
                QTest::keyClicks(f.txtWard, QString(c));
        QCOMPARE(f.rec->changed(), changed);
        QCOMPARE(f.rec->changedLabels().isEmpty(), !changed);
    }

    // A box stores what it shows or refuses with a word; never 0 for a text or an empty box.
    void aBoxStoresWhatItShowsOrRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a number") << "4.5" << QVariant(4.5) << "";
        QTest::newRow("a comma for the point") << "4,5" << QVariant() << "4,5 is not a number";
        QTest::newRow("letters for noughts") << "2OO" << QVariant() << "2OO is not a number";
        QTest::newRow("a number with letters after") << "150abc" << QVariant() << "150abc is not a number";
        QTest::newRow("emptied: no value, not 0") << "" << QVariant(QMetaType::fromType<double>()) << "";
    }
    void aBoxStoresWhatItShowsOrRefuses()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, refusal);
        frmEditProbe f;
        f.rec->load(storedRow(QStringLiteral("A"), {}, 40));
        f.txtAge->setText(typed);
        QCOMPARE(f.rec->refusal(), refusal);
        if (refusal.isEmpty()) {
            const db::ColumnChanges ch = f.rec->changes();
            QCOMPARE(ch.size(), 1);
            QCOMPARE(ch.first().column, QStringLiteral("Age"));
            QCOMPARE(ch.first().loaded, QVariant(40));
            QCOMPARE(ch.first().now.isNull(), stored.isNull());
            if (!stored.isNull())
                QCOMPARE(ch.first().now.toDouble(), stored.toDouble());
        }
    }

    // A box keeps its column's width for what is typed, not for what was stored.
    void typingStopsAtTheWidthButALongStoredTextStaysWhole()
    {
        frmEditProbe f;
        f.show();
        f.rec->load(storedRow(QStringLiteral("A"), {}));
        f.txtWard->setFocus();
        f.txtWard->end(false);
        QTest::keyClicks(f.txtWard, QStringLiteral("bcdefghijklmn"));
        QCOMPARE(f.txtWard->text(), QStringLiteral("Abcdefghij"));
        f.rec->load(storedRow(QStringLiteral("Too numerous to count"), {}));
        f.txtWard->setFocus();
        f.txtWard->end(false);
        QTest::keyClick(f.txtWard, Qt::Key_Backspace);
        QCOMPARE(f.txtWard->text(), QStringLiteral("Too numerous to coun"));
        QTest::keyClicks(f.txtWard, QStringLiteral("xy"));
        QCOMPARE(f.txtWard->text(), QStringLiteral("Too numerous to coun"));
        QCOMPARE(f.rec->refusal(), QStringLiteral("Ward holds at most 10 characters: this one has 20. Please shorten it."));
        // A paste is cut to the room left, as a box of that length cuts it.
        f.rec->load(storedRow(QStringLiteral("Ward"), {}));
        f.txtWard->setFocus();
        f.txtWard->end(false);
        f.txtWard->insert(QStringLiteral(" A of the north wing"));
        QCOMPARE(f.txtWard->text(), QStringLiteral("Ward A of "));
    }

    // The one guard: every road asks only when something changed.
    void theGuardAsksOnlyWhenSomethingChanged_data()
    {
        QTest::addColumn<bool>("type");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("saveGoesThrough");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("saves");
        QTest::newRow("nothing changed: no question") << false << 0L << true << true << 0;
        QTest::newRow("changed, Yes: saved and closed") << true << vbYes << true << true << 1;
        QTest::newRow("changed, Yes, the save refused: stays") << true << vbYes << false << false << 1;
        QTest::newRow("changed, No: dropped and closed") << true << vbNo << true << true << 0;
        QTest::newRow("changed, Cancel: stays") << true << vbCancel << true << false << 0;
    }
    void theGuardAsksOnlyWhenSomethingChanged()
    {
        QFETCH(bool, type);
        QFETCH(long, answer);
        QFETCH(bool, saveGoesThrough);
        QFETCH(bool, closed);
        QFETCH(int, saves);
        for (const char* road : {"Escape", "Exit", "close box"}) {
            auto* f = new frmEditProbe;
            f->saveAnswer = saveGoesThrough;
            f->show();
            f->activateWindow();
            f->rec->load(storedRow(QStringLiteral("Ward A"), QStringLiteral("x")));
            if (type)
                typeInto(f->txtAge, QStringLiteral("7"));
            const qsizetype asked = BoxHook::shown().size();
            if (type)
                BoxHook::push(answer);
            if (QByteArray(road) == "Escape")
                QTest::keyClick(f->txtAge, Qt::Key_Escape);
            else if (QByteArray(road) == "Exit")
                f->cmdExit->click();
            else
                f->close();
            QCOMPARE(BoxHook::shown().size() - asked, type ? 1 : 0);
            if (type)
                QCOMPARE(BoxHook::last().text, QStringLiteral("Sample Details have changed. Save?"));
            QVERIFY2(f->isUnloaded() == closed, road);
            QCOMPARE(f->saves, saves);
            if (answer == vbNo)
                QCOMPARE(f->txtAge->text(), QString());
            delete f;
        }
    }

    // A guard that only offers to give the changes up: Yes gives them up and
    // leaves; No stays, or runs the screen's own No and leaves when it says so.
    void theDropQuestionGivesUpOrStays_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<int>("ownNo"); // -1 none, else what the screen's No answers
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("ownNoRuns");
        QTest::newRow("Yes gives up and leaves") << vbYes << 1 << true << 0;
        QTest::newRow("No stays") << vbNo << -1 << false << 0;
        QTest::newRow("No runs the screen's No, which leaves") << vbNo << 1 << true << 1;
        QTest::newRow("No runs the screen's No, which stays") << vbNo << 0 << false << 1;
    }
    void theDropQuestionGivesUpOrStays()
    {
        QFETCH(long, answer);
        QFETCH(int, ownNo);
        QFETCH(bool, closed);
        frmEditProbe f;
        f.show();
        int runs = 0;
        if (ownNo < 0)
            f.leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
        else
            f.leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"), [&] {
                ++runs;
                return ownNo == 1;
            });
        f.rec->load(storedRow(QStringLiteral("Ward A"), QStringLiteral("x")));
        typeInto(f.txtAge, QStringLiteral("7"));
        BoxHook::push(answer);
        f.close();
        QCOMPARE(BoxHook::last().text, QStringLiteral("Cancel without Saving?"));
        QCOMPARE(f.isUnloaded(), closed);
        QTEST(runs, "ownNoRuns");
        QCOMPARE(f.txtAge->text(), answer == vbYes ? QString() : QStringLiteral("7"));
        QCOMPARE(f.saves, 0);
    }

    // A road taken while the guard's question is up (the close box, Escape
    // or Exit pressed over it) waits for its answer: the screen stays with
    // the typing whatever the road, and the answer given decides.
    void aRoadTakenWhileTheQuestionIsUpWaitsForItsAnswer_data()
    {
        QTest::addColumn<bool>("dropOnly");
        QTest::addColumn<QString>("road");
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("closed");
        for (const char* road : {"close box", "Escape", "Exit"}) {
            QTest::addRow("Cancel without Saving?, %s while asked, No: stays", road) << true << road << vbNo << false;
            QTest::addRow("Cancel without Saving?, %s while asked, Yes: leaves", road) << true << road << vbYes << true;
            QTest::addRow("Save?, %s while asked, Cancel: stays", road) << false << road << vbCancel << false;
            QTest::addRow("Save?, %s while asked, No: leaves", road) << false << road << vbNo << true;
        }
    }
    void aRoadTakenWhileTheQuestionIsUpWaitsForItsAnswer()
    {
        QFETCH(bool, dropOnly);
        QFETCH(QString, road);
        QFETCH(long, answer);
        QFETCH(bool, closed);
        auto* f = new frmEditProbe;
        QPointer<frmEditProbe> alive(f);
        if (dropOnly)
            f->leaveGuard().setDropQuestion(QStringLiteral("Cancel without Saving?"));
        f->show();
        f->activateWindow();
        f->rec->load(storedRow(QStringLiteral("Ward A"), QStringLiteral("x")));
        typeInto(f->txtAge, QStringLiteral("7"));
        bool stayedWhileAsked = false;
        int questions = 0;
        BoxHook::pushAction([&](QDialog& d) {
            ++questions;
            if (road == QLatin1String("close box"))
                f->close();
            else if (road == QLatin1String("Escape"))
                QTest::keyClick(f->txtAge, Qt::Key_Escape);
            else
                f->cmdExit->click();
            QApplication::processEvents();
            stayedWhileAsked = alive && !f->isUnloaded() && f->isVisible();
            static_cast<fvqxMsgBox&>(d).b[answer]->click();
        });
        f->close();
        QApplication::processEvents();
        QVERIFY(stayedWhileAsked);
        QCOMPARE(questions, 1);
        QCOMPARE(!alive || f->isUnloaded(), closed);
        if (!closed) {
            QCOMPARE(f->txtAge->text(), QStringLiteral("7"));
            // The screen is still there to be left later.
            BoxHook::push(dropOnly ? vbYes : vbNo);
            f->close();
            QVERIFY(f->isUnloaded());
        }
        delete alive.data();
    }

    // Several parts that changed are named in one question.
    void oneQuestionNamesWhatChanged()
    {
        frmEditProbe f;
        bool gridChanged = true;
        f.leaveGuard().watch(QStringLiteral("the haematology results"), [&] { return gridChanged; });
        f.rec->load(storedRow(QStringLiteral("A"), {}));
        f.txtWard->setText(QStringLiteral("B"));
        QCOMPARE(f.leaveGuard().question(), QStringLiteral("Sample Details and the haematology results have changed. Save?"));
        gridChanged = false;
        f.rec->setQuestion(QStringLiteral("Sample Details have changed!\nSave?"));
        QCOMPARE(f.leaveGuard().question(), QStringLiteral("Sample Details have changed!\nSave?"));
    }

    // A part with its own test and its own lock (a section validated or
    // locked as read): typing on it alone cannot be saved, so leaving offers
    // only to give it up; beside an open part that changed, the usual
    // question stands (Yes saves the open part, the closed one is refused
    // by its own save).
    void aClosedPartIsOnlyOfferedToBeGivenUp_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("recordTyped");
        QTest::addColumn<QString>("question");
        QTest::newRow("validated, alone: only the locked question")
            << "validated" << false
            << "Urine results were validated at another workstation, so your entries cannot be saved. Leave without "
               "saving them?";
        QTest::newRow("locked with its button, alone: the lock's own word")
            << "locked" << false
            << "Urine results were locked at another workstation, so your entries cannot be saved. Leave without "
               "saving them?";
        QTest::newRow("open: asked to save") << "" << false << "Urine results have changed. Save?";
        QTest::newRow("closed beside an open record that changed: asked to save")
            << "validated" << true << "Sample Details and Urine results have changed. Save?";
    }
    void aClosedPartIsOnlyOfferedToBeGivenUp()
    {
        QFETCH(QString, word);
        QFETCH(bool, recordTyped);
        QFETCH(QString, question);
        frmEditProbe f;
        bool typed = true, dropped = false;
        f.leaveGuard().watch(
            QStringLiteral("Urine results"), [&] { return typed; }, [&] { dropped = true; }, {}, [&] { return word; });
        f.rec->load(storedRow(QStringLiteral("A"), {}));
        if (recordTyped)
            f.txtWard->setText(QStringLiteral("B"));
        QCOMPARE(f.leaveGuard().question(), question);
        if (word.isEmpty() || recordTyped)
            return;
        BoxHook::push(vbNo);
        QVERIFY(!f.leaveGuard().mayLeave());
        QVERIFY(!dropped);
        BoxHook::push(vbYes);
        QVERIFY(f.leaveGuard().mayLeave());
        QVERIFY(dropped);
        QCOMPARE(f.saves, 0);
    }

    // A save refused because another workstation changed the row: one
    // sentence, the untouched boxes take the stored values, the typing stays,
    // and a second save writes knowingly.
    void aRefusedSaveKeepsTheTyping()
    {
        frmEditProbe f;
        f.rec->load(storedRow(QStringLiteral("Ward A"), QStringLiteral("old"), 40));
        f.txtWard->setText(QStringLiteral("Ward B"));
        const bool saved = SaveOrTell(
            QStringLiteral("probe"), QStringLiteral("save"), QStringLiteral("sample details"), QStringLiteral("12"),
            [] { throw db::ChangedElsewhere(QStringLiteral("Demographics"), {}, {QStringLiteral("Ward")}, {}, 0); },
            [&] { f.rec->reloadKeepingTyped(storedRow(QStringLiteral("Ward C"), QStringLiteral("new"), 41)); }, {f.rec});
        QVERIFY(!saved);
        QCOMPARE(BoxHook::last().text,
                 QStringLiteral("The sample details of sample 12 were changed at another workstation after you opened it "
                                "(Ward). Nothing was saved; your entries are still on the screen."));
        QCOMPARE(f.txtWard->text(), QStringLiteral("Ward B"));
        QCOMPARE(f.txtCl->toPlainText(), QStringLiteral("new"));
        QCOMPARE(f.txtAge->text(), QStringLiteral("41"));
        const db::ColumnChanges ch = f.rec->changes();
        QCOMPARE(ch.size(), 1);
        QCOMPARE(ch.first().loaded.toString(), QStringLiteral("Ward C"));
        QCOMPARE(db::scalar(0, "SELECT COUNT(*) FROM ErrorLog").toInt(), 0);
    }

    // Read again for another reason than a refusal: the boxes nobody touched
    // show the stored row and take it as loaded; a box still typed keeps the
    // typing over the value it was typed over, so its save is refused where
    // another workstation changed it; one whose typing the screen stored
    // meanwhile (typed as now stored) is no longer typed.
    void readAgainKeepsWhatTheTypingWasOver_data()
    {
        QTest::addColumn<QString>("storedWard");
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("wardLoaded");
        QTest::newRow("the typed box changed elsewhere: still typed over what was read") << "Ward C" << 1 << "Ward A";
        QTest::newRow("the typed box stored as typed: no longer typed") << "Ward B" << 0 << "";
    }
    void readAgainKeepsWhatTheTypingWasOver()
    {
        QFETCH(QString, storedWard);
        QFETCH(int, changes);
        QFETCH(QString, wardLoaded);
        frmEditProbe f;
        f.rec->load(storedRow(QStringLiteral("Ward A"), QStringLiteral("old"), 40));
        f.txtWard->setText(QStringLiteral("Ward B"));
        f.rec->readAgainKeepingTyped(storedRow(storedWard, QStringLiteral("new"), 41));
        QCOMPARE(f.txtWard->text(), QStringLiteral("Ward B"));
        QCOMPARE(f.txtCl->toPlainText(), QStringLiteral("new"));
        QCOMPARE(f.txtAge->text(), QStringLiteral("41"));
        const db::ColumnChanges ch = f.rec->changes();
        QCOMPARE(ch.size(), changes);
        if (changes)
            QCOMPARE(ch.first().loaded.toString(), wardLoaded);
        // The untouched boxes took the stored row: typed now, they are typed over it.
        f.txtAge->setText(QStringLiteral("42"));
        QCOMPARE(f.rec->changeOf(QStringLiteral("Age"), 42).loaded.toInt(), 41);
    }

    // A record validated at another workstation after it was read: the save
    // is refused in the lock's own sentence, the record is read again locked
    // with the typing still on show, every edit then carries the lock as set
    // (so a second save writes nothing), and leaving only offers to give the
    // typing up.
    void aRecordLockedMeanwhileStaysLocked_data()
    {
        QTest::addColumn<long>("answer");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("Yes gives the typing up and leaves") << long(vbYes) << true;
        QTest::newRow("No stays with the typing") << long(vbNo) << false;
    }
    void aRecordLockedMeanwhileStaysLocked()
    {
        QFETCH(long, answer);
        QFETCH(bool, leaves);
        frmEditProbe f;
        f.rec->lockWith(QStringLiteral("Urgent"));
        f.rec->load(storedRow(QStringLiteral("Ward A"), QStringLiteral("old"), 40, 0));
        QVERIFY(!f.rec->locked());
        f.txtWard->setText(QStringLiteral("Ward B"));
        QCOMPARE(f.rec->edit(QStringLiteral("Demographics"), {}).lock.size(), 1);
        const bool saved = SaveOrTell(
            QStringLiteral("probe"), QStringLiteral("save"), QStringLiteral("sample details"), QStringLiteral("12"),
            [] {
                throw db::ChangedElsewhere(QStringLiteral("Demographics"), {}, {QStringLiteral("Urgent")}, {}, 0,
                                           {QStringLiteral("Urgent")});
            },
            [&] { f.rec->reloadKeepingTyped(storedRow(QStringLiteral("Ward A"), QStringLiteral("old"), 40, 1)); },
            {f.rec});
        QVERIFY(!saved);
        QCOMPARE(BoxHook::last().text, QStringLiteral("Sample 12 was validated at another workstation after you "
                                                      "opened it. Nothing was saved; your entries are still on the "
                                                      "screen."));
        QVERIFY(f.rec->locked());
        QVERIFY(f.chkUrgent->isChecked());
        QCOMPARE(f.txtWard->text(), QStringLiteral("Ward B"));
        const db::RowEdit again = f.rec->edit(QStringLiteral("Demographics"), {});
        QCOMPARE(again.locksAsLoaded(), QStringList{QStringLiteral("Urgent")});
        BoxHook::push(answer);
        QCOMPARE(f.leaveGuard().mayLeave(), leaves);
        QCOMPARE(BoxHook::last().text, QStringLiteral("Sample Details were validated at another workstation, so your "
                                                      "entries cannot be saved. Leave without saving them?"));
        QCOMPARE(f.saves, 0);
        QCOMPARE(f.txtWard->text(), leaves ? QStringLiteral("Ward A") : QStringLiteral("Ward B"));
    }

    // A lock that closes part of a record (a validated analysis closes the
    // requester, the patient's identity stays open): an edit of a closed box
    // is refused while the lock is set, as read or since, an edit of open
    // boxes only is written, and leaving asks only to give the typing up
    // when every box typed into is closed.
    void aLockOfPartOfARecordClosesOnlyItsBoxes_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("validAtLoad");
        QTest::addColumn<int>("validMeanwhile");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("leavingOnlyGivesUp");
        const QStringList ward{QStringLiteral("Ward")}, details{QStringLiteral("ClDetails")};
        const QStringList both{QStringLiteral("Ward"), QStringLiteral("ClDetails")};
        QTest::newRow("a closed box typed, validated meanwhile: refused") << ward << 0 << 1 << false << false;
        QTest::newRow("an open box typed, validated meanwhile: written") << details << 0 << 1 << true << false;
        QTest::newRow("a closed box typed on a record read validated: refused") << ward << 1 << 1 << false << true;
        QTest::newRow("an open box typed on a record read validated: written") << details << 1 << 1 << true << false;
        QTest::newRow("an open and a closed box typed, read validated: refused whole") << both << 1 << 1 << false << false;
        QTest::newRow("a closed box typed, still open: written") << ward << 0 << 0 << true << false;
    }
    void aLockOfPartOfARecordClosesOnlyItsBoxes()
    {
        QFETCH(QStringList, typed);
        QFETCH(int, validAtLoad);
        QFETCH(int, validMeanwhile);
        QFETCH(bool, written);
        QFETCH(bool, leavingOnlyGivesUp);
        db::insert(db::Cnxn(0), QStringLiteral("Demographics"),
                   {{QStringLiteral("SampleID"), 7}, {QStringLiteral("Ward"), QStringLiteral("Ward A")},
                    {QStringLiteral("ClDetails"), QStringLiteral("old")}, {QStringLiteral("Age"), QStringLiteral("40")},
                    {QStringLiteral("Valid"), validAtLoad}});
        const db::Values key{{QStringLiteral("SampleID"), 7}};
        const auto stored = [] {
            return db::rows(0, QStringLiteral("SELECT * FROM Demographics WHERE SampleID = 7")).first();
        };
        frmEditProbe f;
        f.rec->lockWith(QStringLiteral("Valid"), QStringLiteral("validated"),
                        {QStringLiteral("Ward"), QStringLiteral("Age")});
        f.rec->load(stored());
        QCOMPARE(f.rec->locked(), validAtLoad == 1);
        if (typed.contains(QStringLiteral("Ward")))
            f.txtWard->setText(QStringLiteral("Ward B"));
        if (typed.contains(QStringLiteral("ClDetails")))
            f.txtCl->setPlainText(QStringLiteral("new"));
        QCOMPARE(f.leaveGuard().question().contains(QLatin1String("so your entries cannot be saved")),
                 leavingOnlyGivesUp);
        db::Connection other;
        QVERIFY(qvtest::openSecond(other));
        db::exec(other, QStringLiteral("UPDATE Demographics SET Valid = ? WHERE SampleID = 7"), {validMeanwhile});
        bool refusedAsLocked = false;
        try {
            db::writeEdit(db::Cnxn(0), f.rec->edit(QStringLiteral("Demographics"), key));
        } catch (const db::ChangedElsewhere& e) {
            refusedAsLocked = e.lockTaken();
        }
        QCOMPARE(refusedAsLocked, !written);
        const db::Row now = stored();
        QCOMPARE(now["Ward"].toString().trimmed(),
                 written && typed.contains(QStringLiteral("Ward")) ? QStringLiteral("Ward B") : QStringLiteral("Ward A"));
        QCOMPARE(now["ClDetails"].toString(),
                 written && typed.contains(QStringLiteral("ClDetails")) ? QStringLiteral("new") : QStringLiteral("old"));
    }

    // The rows of a grid: changed columns of changed rows only.
    void gridRowsWriteOnlyWhatChanged()
    {
        EditRows rows;
        rows.setColumns({{QStringLiteral("Code"), BoxRule::code(5)}, {QStringLiteral("Text"), BoxRule::lines(320)}});
        rows.add(QStringLiteral("A"), {{QStringLiteral("Code"), QStringLiteral("A")}},
                 {{QStringLiteral("Code"), QStringLiteral("A")}, {QStringLiteral("Text"), QStringLiteral("one\r\ntwo")}});
        QHash<QString, QString> shown{{QStringLiteral("Code"), QStringLiteral("a")}, {QStringLiteral("Text"), QStringLiteral("one\ntwo")}};
        auto now = [&](const QString& c) { return shown.value(c); };
        QVERIFY(!rows.changed(QStringLiteral("A"), now));
        shown[QStringLiteral("Text")] = QStringLiteral("one\nthree");
        const db::RowEdit e = rows.edit(QStringLiteral("A"), QStringLiteral("Lists"), now);
        QCOMPARE(e.columns(), QStringList{QStringLiteral("Text")});
        QCOMPARE(e.changes.first().now.toString(), QStringLiteral("one\r\nthree"));
        QCOMPARE(e.changes.first().loaded.toString(), QStringLiteral("one\r\ntwo"));
    }
};

QV_TEST(TestEditRecord)
#include "tst_editrecord.moc"
