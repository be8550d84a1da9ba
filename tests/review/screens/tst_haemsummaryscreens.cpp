// The haematology daily summaries as the haematology bench uses them: the
// day's counts, the day's films, block validation, un-validation and
// unvalidated reports, and the printed summary.
#include "../ReviewFixture.h"
#include "frame/core/Clock.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "frame/widgets/LinePrinter.h"
#include "review/HaemSummary.h"
#include "review/screens/HaemSummaryScreens.h"
#include "support/OpenScreen.h"
#include "support/PdfText.h"
#include "support/RefuseWrites.h"
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QTest>
#include <optional>

using namespace reviewtest;
using namespace qv::review;

namespace tst_haemsummaryscreens {

using Columns = QList<QPair<QString, QVariant>>;

// A haematology row run at 09:00 on the day (or at `when`), with the columns given.
void addHaem(qint64 sample, const Columns& columns = {}, const QDateTime& when = QDateTime(Day, QTime(9, 0)))
{
    // SampleID, RunDateTime and RunDate go into every row, RunDate being the run's own day at
    // midnight. The caller's columns follow, with name and value appended in step so that each
    // mark binds the value of its own column: one extra column, WBC for instance, makes four
    // names, four marks and four values.
    QStringList names{QStringLiteral("SampleID"), QStringLiteral("RunDateTime"), QStringLiteral("RunDate")};
    db::Params values{sample, when, QDateTime(when.date(), QTime(0, 0))};
    for (const auto& [name, value] : columns) {
        names << name;
        values << value;
    }
    // Column names cannot be bound as parameters, so they are joined into the statement, while the
    // values are bound. The names must therefore be literals of real HaemResults columns; a
    // misspelt one makes the INSERT fail.
    db::exec(0, QStringLiteral("INSERT INTO HaemResults (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), db::marks(int(names.size()))),
             values);
}

// Opens the screen at 17:00 on the day, later than the 09:00 that addHaem uses by default, and
// fills its grid. A test must store its rows before calling this, because the grid holds what was
// read at the fill. The screen is returned by reference and is closed by cleanup, so a test does
// not delete it.
template <class T>
T& openOn(const QDate& day)
{
    T& f = qvtest::openAt<T>(QDateTime(day, QTime(17, 0)));
    f.FillG();
    return f;
}

using qvtest::closeIfOpen;

// Reads from row 1 because row 0 holds the headings. A grid with nothing to list keeps one blank
// row, so an empty day comes back as a list of one empty string and not as an empty list.
QStringList column(const qv::FlexGrid* g, int col)
{
    QStringList out;
    for (int r = 1; r < g->rows(); ++r)
        out << g->textMatrix(r, col);
    return out;
}

// Sets one end of the selection and then the other. The ends may be given in either order:
// validatingTheSummaryKeepsValidDemographics passes 2 and 1, as a selection dragged upwards would
// be.
void selectRows(qv::FlexGrid* g, int from, int to)
{
    g->setRow(from);
    g->setRowSel(to);
}

// The statement must hold exactly one mark, which takes the sample number. A NULL comes back as an
// invalid QVariant and anything else as text. After toInt() a NULL and a stored 0 look alike, so a
// test that must tell them apart has to look at the QVariant itself.
QVariant valueOf(const QString& sql, qint64 sample)
{
    const db::Field f = db::scalar(0, sql, {sample});
    return f.isNull() ? QVariant() : QVariant(f.toString());
}

// Counts the sample's copies in the archive table. The tests use it to see both that a block
// action made its copy (1) and that a refused or needless one made none (0).
int archived(qint64 sample)
{
    return db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM ArcHaemResults WHERE SampleID = ?"), {sample}).toInt();
}

// This is an UPDATE only, so addPatient must have stored the sample first; without a Demographics
// row it changes nothing and reports nothing.
void setDemographics(qint64 sample, int valid, const QString& userName)
{
    db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = ?, UserName = ? WHERE SampleID = ?"),
             {valid, userName, sample});
}

} // namespace tst_haemsummaryscreens

namespace ths = tst_haemsummaryscreens;

// Each slot stores its rows, opens a summary, queues the answers its message boxes will take,
// clicks the real button, and then reads back the grid, the box texts and the tables. The answers
// must be queued before the click, since the boxes come up while the click is still being handled.
// A slot ending in _data supplies the rows for the slot of the same name.
class TestHaemSummaryScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every slot and again before every data row of a slot, so no row
    // starts with what the row before it stored.
    void init()
    {
        reset();
        qv::BoxHook::setRecording(true);
    }
    // Closing happens here and not at the end of each slot because a failed QCOMPARE or QVERIFY
    // returns from the slot at once, and the open screen would be carried into the next test. Both
    // types are tried, since a slot may have opened either.
    void cleanup()
    {
        ths::closeIfOpen<qv::frmHaemSummary>();
        ths::closeIfOpen<qv::frmHaemBSummary>();
    }

    void countsShowThroughTheirPatterns_data()
    {
        // Each row names a HaemResults column, the value stored in it, the grid column it is shown
        // in and the text expected there.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("shown");
        QTest::newRow("haemoglobin to one decimal") << "Hgb" << QVariant("12.34") << 8 << "12.3";
        QTest::newRow("red cells always two decimals") << "RBC" << QVariant("4.5") << 7 << "4.50";
        QTest::newRow("a zero MCV shows nothing") << "MCV" << QVariant("0") << 9 << "";
        QTest::newRow("platelets rounded to whole") << "Plt" << QVariant("245.6") << 10 << "246";
        // A value below one is the telling case: a pattern with an optional units digit would show
        // .4 here.
        QTest::newRow("white cells below ten keep their units digit") << "WBC" << QVariant("0.4") << 6 << "0.4";
        QTest::newRow("an analyser's text stays as it is") << "WBC" << QVariant(">99") << 6 << ">99";
        QTest::newRow("a film requested shows Yes") << "cFilm" << QVariant(1) << 12 << "Yes";
        QTest::newRow("a film not requested shows nothing") << "cFilm" << QVariant(0) << 12 << "";
        // The invalid QVariant stands for NULL; the test body turns it into a typed null before
        // storing it.
        QTest::newRow("a film flag never set shows nothing") << "cFilm" << QVariant() << 12 << "";
        QTest::newRow("monospot as stored") << "MonoSpot" << QVariant("Neg") << 13 << "Neg";
        QTest::newRow("retics trimmed") << "RetA" << QVariant(" 0.08 ") << 14 << "0.08";
    }
    void countsShowThroughTheirPatterns()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, stored);
        QFETCH(int, col);
        QFETCH(QString, shown);
        addPatient(101, QStringLiteral("ANNE"));
        // An invalid QVariant carries no type to bind, so it is replaced by db::nullInt(), and the
        // column is stored as NULL.
        ths::addHaem(101, {{name, stored.isValid() ? stored : QVariant(db::nullInt())}});
        auto& f = ths::openOn<qv::frmHaemSummary>(Day);
        // Only one sample is stored, so its row is row 1, directly under the headings.
        QCOMPARE(f.g->textMatrix(1, col), shown);
    }

    // A day chosen in the drop-down calendar refills the summary, by the mouse
    // or by the keys (arrows, then Enter), on both summaries.
    void aDayChosenInTheCalendarRefillsTheSummary_data()
    {
        QTest::addColumn<bool>("films");
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("counts, clicked") << false << false;
        QTest::newRow("counts, arrow keys and Enter") << false << true;
        QTest::newRow("films, arrow keys and Enter") << true << true;
    }
    void aDayChosenInTheCalendarRefillsTheSummary()
    {
        QFETCH(bool, films);
        QFETCH(bool, byKeys);
        addPatient(101, QStringLiteral("ANNE"));
        // The film flag is set for every data row, because the film list shows only samples with a
        // film requested; the counts summary lists the sample either way.
        ths::addHaem(101, {{QStringLiteral("cFilm"), 1}});
        // The two screens are sibling classes, and a conditional expression needs one common type.
        // Casting one branch to the base lets the other convert to it as well; without the cast
        // this does not compile.
        qv::HaemSummaryScreen& f = films ? static_cast<qv::HaemSummaryScreen&>(ths::openOn<qv::frmHaemBSummary>(Day.addDays(1)))
                                         : ths::openOn<qv::frmHaemSummary>(Day.addDays(1));
        // The screen is opened on the day after, so the sample must be absent at first. Without
        // this check the test could pass on a list that was never refilled.
        QVERIFY(!ths::column(f.g, 0).contains(QStringLiteral("101")));
        QCalendarWidget* calendar = f.dtRunDate->calendarWidget();
        // The click lands six pixels in from the right edge at half height, where the drop-down
        // arrow is. A click further left would only put the cursor into the date text.
        QTest::mouseClick(f.dtRunDate, Qt::LeftButton, {}, QPoint(f.dtRunDate->width() - 6, f.dtRunDate->height() / 2));
        // QTRY_VERIFY keeps the event loop running until the calendar is up, so the keys below are
        // not sent to a popup that is not there yet.
        QTRY_VERIFY(calendar->isVisible());
        if (byKeys) {
            // The days are drawn by an item view inside the calendar, and that view handles the
            // arrow keys, so they are sent to it and not to the calendar widget.
            auto* days = calendar->findChild<QAbstractItemView*>();
            QVERIFY(days);
            // The calendar starts on Day plus one, so one step to the left reaches Day.
            QTest::keyClick(days, Qt::Key_Left);
            QVERIFY(!ths::column(f.g, 0).contains(QStringLiteral("101"))); // moving chooses nothing yet
            QTest::keyClick(days, Qt::Key_Return);
        } else {
            // setSelectedDate alone does not emit clicked(), so the signal is emitted by hand.
            // Together they stand for a mouse click on the day without having to work out where
            // its cell is drawn.
            calendar->setSelectedDate(Day);
            emit calendar->clicked(Day);
        }
        QVERIFY(!calendar->isVisible());
        QCOMPARE(f.dtRunDate->date(), Day);
        QCOMPARE(ths::column(f.g, 0), QStringList{QStringLiteral("101")});
    }

    // A day set with the keys in the box itself refills the summary as one
    // chosen in the calendar does: typed, once it is complete (Enter, or Tab
    // to the next control), and stepped with an arrow key at once. A day half
    // typed, or one the program puts into the box, lists nothing yet.
    void aDayChosenWithTheKeysInTheBoxRefillsTheSummary_data()
    {
        // An empty "typed" sends no digits and a "key" of 0 sends no key, so one test body serves
        // every way of changing the date. "listed" tells whether the list must have followed the
        // box.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("byProgram");
        QTest::addColumn<bool>("listed");
        // The box opens on 13/03/2024, the day after Day, so typing 12 into its day section gives
        // Day itself.
        QTest::newRow("day typed, then Enter") << "12" << int(Qt::Key_Return) << false << true;
        QTest::newRow("day typed, then Tab to the next control") << "12" << int(Qt::Key_Tab) << false << true;
        // With the day section selected, the down arrow steps 13 to 12 and leaves the month and
        // year alone.
        QTest::newRow("stepped back a day with the arrow key") << "" << int(Qt::Key_Down) << false << true;
        QTest::newRow("day typed and not finished") << "12" << 0 << false << false;
        QTest::newRow("day set by the program") << "" << 0 << true << false;
    }
    void aDayChosenWithTheKeysInTheBoxRefillsTheSummary()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, byProgram);
        QFETCH(bool, listed);
        addPatient(101, QStringLiteral("ANNE"));
        ths::addHaem(101);
        auto& f = ths::openOn<qv::frmHaemSummary>(Day.addDays(1));
        QVERIFY(!ths::column(f.g, 0).contains(QStringLiteral("101")));
        f.dtRunDate->setFocus();
        // Focus has to arrive before the keys are sent, and the Tab row depends on it as well: Tab
        // finishes the date by moving the focus away from the box.
        QTRY_VERIFY(f.dtRunDate->hasFocus());
        // Selecting the day section makes the typed digits replace the day and the arrow key step
        // the day. With another section current, the same keys would change the month or the year.
        f.dtRunDate->setSelectedSection(QDateTimeEdit::DaySection);
        if (byProgram)
            f.dtRunDate->setDate(Day);
        if (!typed.isEmpty())
            QTest::keyClicks(f.dtRunDate, typed);
        if (key != 0)
            QTest::keyClick(f.dtRunDate, Qt::Key(key));
        // One comparison serves both outcomes: for the unfinished and the program-set rows the
        // sample must still be missing from the list.
        QCOMPARE(ths::column(f.g, 0).contains(QStringLiteral("101")), listed);
        if (listed) {
            QCOMPARE(f.dtRunDate->date(), Day);
            // The date in the box and the day the list was read for are held apart, as the rows
            // with "listed" false show, so both are checked once the list has followed.
            QCOMPARE(f.listedDay(), Day);
        }
        QVERIFY(qv::BoxHook::texts().isEmpty());
    }

    void theDayRunsFromMidnightToMidnight()
    {
        addPatient(102, QStringLiteral("BRIAN"));
        // The four rows sit on both sides of both limits. Midnight that begins the day and
        // 23:59:30 on it belong to the day; midnight that ends it and 23:59:59 of the day before
        // do not. A range that took in both midnights would wrongly list 103.
        ths::addHaem(101, {}, QDateTime(Day, QTime(0, 0)));
        ths::addHaem(102, {}, QDateTime(Day, QTime(23, 59, 30)));
        ths::addHaem(103, {}, QDateTime(Day.addDays(1), QTime(0, 0)));
        ths::addHaem(104, {}, QDateTime(Day.addDays(-1), QTime(23, 59, 59)));
        auto& f = ths::openOn<qv::frmHaemSummary>(Day);
        QCOMPARE(ths::column(f.g, 0), (QStringList{"101", "102"}));
        // Sample 101 has no demographics: listed, its patient cells empty.
        QCOMPARE(f.g->textMatrix(1, 1) + f.g->textMatrix(1, 2) + f.g->textMatrix(1, 3), QString());
        QCOMPARE(f.g->textMatrix(2, 3), QStringLiteral("BRIAN"));
        QCOMPARE(f.g->textMatrix(2, 2), QStringLiteral("01/05/70"));
    }

    void sortByChoosesTheColumn()
    {
        // The three patients are chosen so that each sort gives its own order: by number 101, 102,
        // 1000; by name 102, 1000, 101; by clinician 101, 1000, 102. A button that sorted by the
        // wrong column would therefore be noticed.
        addPatient(101, QStringLiteral("ZOE"), QStringLiteral("W"), QStringLiteral("DR A"));
        addPatient(102, QStringLiteral("ADAM"), QStringLiteral("W"), QStringLiteral("DR C"));
        addPatient(1000, QStringLiteral("MARY"), QStringLiteral("W"), QStringLiteral("DR B"));
        // The rows are stored with 1000 first, so the expected order cannot come from the order of
        // insertion.
        for (qint64 s : {1000, 101, 102})
            ths::addHaem(s);
        auto& f = ths::openOn<qv::frmHaemSummary>(Day);
        // The numbers sort as numbers. Sorted as text, 1000 would come before 101.
        QCOMPARE(ths::column(f.g, 0), (QStringList{"101", "102", "1000"}));
        f.oSort[1]->click();
        QCOMPARE(ths::column(f.g, 3), (QStringList{"ADAM", "MARY", "ZOE"}));
        f.oSort[2]->click();
        QCOMPARE(ths::column(f.g, 4), (QStringList{"DR A", "DR B", "DR C"}));
    }

    void validatingTheSummaryKeepsValidDemographics()
    {
        addPatient(101, QStringLiteral("ANNE"));
        addPatient(102, QStringLiteral("BRIAN"));
        // Each sample has one half already done: 101 has valid demographics but counts not
        // validated, with NULL in Valid, and 102 has valid counts but demographics not validated.
        // The test can then see that only the open half of each is written.
        ths::setDemographics(101, 1, QStringLiteral("Earlier"));
        ths::addHaem(101, {{QStringLiteral("Valid"), QVariant(db::nullInt())}});
        ths::addHaem(102, {{QStringLiteral("Valid"), 1}, {QStringLiteral("Operator"), QStringLiteral("OLD")}});
        auto& f = ths::openOn<qv::frmHaemSummary>(Day);
        ths::selectRows(f.g, 2, 1);
        // The answers are taken in the order queued: Yes to the rows, Yes to the demographics, OK
        // to the closing message.
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbOK);
        f.bValidate->click();
        // The closing message counts the rows confirmed and not the rows changed: 102 was valid
        // already and is still one of the two.
        QCOMPARE(qv::BoxHook::texts(), (QStringList{"Validate all SELECTED rows?",
                                                    "Validate all demographics for SELECTED rows?",
                                                    "2 rows validated."}));
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT UserName FROM Demographics WHERE SampleID = ?"), 101).toString(),
                 QStringLiteral("Earlier"));
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT UserName FROM Demographics WHERE SampleID = ?"), 102).toString(),
                 qv::UserName);
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT Valid FROM HaemResults WHERE SampleID = ?"), 101).toInt(), 1);
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT Operator FROM HaemResults WHERE SampleID = ?"), 101).toString(),
                 qv::UserCode);
        QCOMPARE(ths::archived(101), 1);
        // Already valid: its operator stays and nothing is copied.
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT Operator FROM HaemResults WHERE SampleID = ?"), 102).toString(),
                 QStringLiteral("OLD"));
        QCOMPARE(ths::archived(102), 0);
    }

    // Enter on either question takes its marked choice, No: nothing is
    // validated, and the user is told so.
    void enterOnEitherQuestionValidatesNothingAndSaysSo_data()
    {
        QTest::addColumn<bool>("films");
        QTest::addColumn<int>("enterOn"); // the question answered by Enter; Yes before it
        QTest::newRow("daily summary, the sample's question") << false << 0;
        QTest::newRow("daily summary, the demographics question") << false << 1;
        QTest::newRow("blood film list, the demographics question") << true << 1;
    }
    void enterOnEitherQuestionValidatesNothingAndSaysSo()
    {
        QFETCH(bool, films);
        QFETCH(int, enterOn);
        addPatient(101, QStringLiteral("ANNE"));
        ths::addHaem(101, {{QStringLiteral("cFilm"), 1}});
        qv::HaemSummaryScreen& f = films ? static_cast<qv::HaemSummaryScreen&>(ths::openOn<qv::frmHaemBSummary>(Day))
                                         : ths::openOn<qv::frmHaemSummary>(Day);
        ths::selectRows(f.g, 1, 1);
        // For the second question to come up at all, the first must have been answered Yes.
        if (enterOn == 1)
            qv::BoxHook::push(qv::vbYes);
        QString marked;
        // The action runs while the question is on the screen. Pending events are handled first so
        // that the focus has settled; then the text of the focused button is kept if it is bold,
        // without its mnemonic mark. Enter goes to the focused widget, as a user's key would. If
        // the focus is not on a bold button, "marked" stays empty and the comparison with No
        // fails.
        qv::BoxHook::pushAction([&](QDialog& d) {
            QApplication::processEvents();
            if (auto* b = qobject_cast<QPushButton*>(d.focusWidget()); b && b->font().bold())
                marked = b->text().remove(QLatin1Char('&'));
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        });
        // This answers the closing "Nothing validated." message.
        qv::BoxHook::push(qv::vbOK);
        f.bValidate->click();
        QCOMPARE(marked, QStringLiteral("No"));
        // A selection of one row is asked about by its number; a longer one is asked about as "all
        // SELECTED rows".
        QCOMPARE(qv::BoxHook::texts().value(0), QStringLiteral("Validate Lab # 101?"));
        QCOMPARE(qv::BoxHook::texts().last(), QStringLiteral("Nothing validated."));
        // This also covers Yes followed by No: the counts must not be written until both questions
        // have been answered Yes.
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM HaemResults WHERE Valid = 1")).toInt(), 0);
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE Valid = 1")).toInt(), 0);
        QCOMPARE(ths::archived(101), 0);
    }

    // An empty summary still asks about its blank row; confirmed, it changes
    // no row and does not tell of a validation that did not happen.
    void anEmptySummaryValidatesNothingAndSaysNoneWas()
    {
        // The patient has demographics but no counts, so nothing is listed. The Demographics row
        // is there so that an update reaching beyond the blank row would show in the count at the
        // end.
        addPatient(101, QStringLiteral("ANNE"));
        auto& f = ths::openOn<qv::frmHaemSummary>(Day);
        QCOMPARE(ths::column(f.g, 0), QStringList{QString()});
        ths::selectRows(f.g, 1, 1);
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbYes);
        f.bValidate->click();
        // The exact list of texts proves that no third box followed the two questions.
        QCOMPARE(qv::BoxHook::texts(),
                 (QStringList{"Validate Lab # ?", "Validate all demographics for SELECTED rows?"}));
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM Demographics WHERE Valid = 1")).toInt(), 0);
    }

    void theFilmViewsReadEmptyFlagsAsNotSet_data()
    {
        // The number is the index of the view's button in f.v, and the samples are those the view
        // must list.
        QTest::addColumn<int>("view");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("valid, not printed takes an empty printed flag") << 0 << QStringList{"102", "103"};
        QTest::newRow("valid") << 1 << QStringList{"102", "103", "104"};
        QTest::newRow("all") << 2 << QStringList{"101", "102", "103", "104", "105"};
        QTest::newRow("not valid takes an empty valid flag") << 3 << QStringList{"101", "105"};
    }
    void theFilmViewsReadEmptyFlagsAsNotSet()
    {
        QFETCH(int, view);
        QFETCH(QStringList, listed);
        const QVariant none = QVariant(db::nullInt());
        // Makes the columns of a sample with a film requested, leaving only the valid and printed
        // flags to choose.
        auto flags = [](const QVariant& valid, const QVariant& printed) {
            return ths::Columns{{QStringLiteral("cFilm"), 1}, {QStringLiteral("Valid"), valid}, {QStringLiteral("Printed"), printed}};
        };
        // In SQL a comparison with NULL is never true, so a plain "Printed = 0" would drop 102
        // from view 0 and a plain "Valid = 0" would drop 101 from view 3. Samples 102 and 101 hold
        // the empty flags, and 103 and 105 the same cases with a stored 0. Sample 104, valid and
        // printed, separates view 1 from view 0.
        ths::addHaem(101, flags(none, 0));
        ths::addHaem(102, flags(1, none));
        ths::addHaem(103, flags(1, 0));
        ths::addHaem(104, flags(1, 1));
        ths::addHaem(105, flags(0, 0));
        // Samples 106 and 107 have no film requested, by 0 and by NULL, and must not appear in any
        // view, not even "all".
        ths::addHaem(106, {{QStringLiteral("cFilm"), 0}});
        ths::addHaem(107, {{QStringLiteral("cFilm"), none}});
        auto& f = ths::openOn<qv::frmHaemBSummary>(Day);
        f.v[view]->click();
        QCOMPARE(ths::column(f.g, 0), listed);
    }

    void theFilmListShowsTheHaematologyComment()
    {
        addPatient(101, QStringLiteral("ANNE"), QStringLiteral("Ward 3"));
        ths::addHaem(101, {{QStringLiteral("cFilm"), 1}});
        // The sample gets a comment from another discipline first, so a lookup by sample number
        // alone could show the wrong comment or list the sample twice.
        db::exec(0, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, ?, ?)"),
                 {101, QStringLiteral("Biochemistry"), QStringLiteral("Haemolysed")});
        db::exec(0, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, ?, ?)"),
                 {101, QStringLiteral("Haematology"), QStringLiteral("Target cells seen")});
        auto& f = ths::openOn<qv::frmHaemBSummary>(Day);
        QCOMPARE(f.g->textMatrix(1, 6), QStringLiteral("Ward 3"));
        QCOMPARE(f.g->textMatrix(1, FilmCommentColumn), QStringLiteral("Target cells seen"));
    }

    void validatingAFilmArchivesEvenAValidRow()
    {
        addPatient(101, QStringLiteral("ANNE"));
        ths::setDemographics(101, 1, QStringLiteral("Earlier"));
        // The counts are already valid under another operator. The counts summary leaves such a
        // row alone; the film list writes it again under the present user and archives a copy.
        ths::addHaem(101, {{QStringLiteral("cFilm"), 1}, {QStringLiteral("Valid"), 1}, {QStringLiteral("Operator"), QStringLiteral("OLD")}});
        addPatient(102, QStringLiteral("NO COUNTS")); // selected but without a haematology row
        ths::addHaem(103, {{QStringLiteral("cFilm"), 1}});
        auto& f = ths::openOn<qv::frmHaemBSummary>(Day);
        // Sample 102 has demographics only and so is not in the list, which makes rows 1 and 2 the
        // samples 101 and 103.
        QCOMPARE(ths::column(f.g, 0), (QStringList{"101", "103"}));
        ths::selectRows(f.g, 1, 2);
        qv::BoxHook::push(qv::vbYes);
        qv::BoxHook::push(qv::vbYes);
        f.bValidate->click();
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT Operator FROM HaemResults WHERE SampleID = ?"), 101).toString(),
                 qv::UserCode);
        // The demographics were valid already, and the film list still puts the present user's
        // code on them.
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT Operator FROM Demographics WHERE SampleID = ?"), 101).toString(),
                 qv::UserCode);
        QCOMPARE(ths::archived(101), 1);
        // Sample 103 has no demographics at all, and its counts are validated and archived all the
        // same.
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT Valid FROM HaemResults WHERE SampleID = ?"), 103).toInt(), 1);
        QCOMPARE(ths::archived(103), 1);
    }

    // A block action writes a haematology row only while it holds what the
    // list showed: one changed at another workstation after the list was read
    // is refused in one sentence with nothing of the sample written (not its
    // demographics, no archive copy), and one validated there meanwhile keeps
    // who validated it.
    void aBlockActionTakesOnlyWhatWasListed_data()
    {
        QTest::addColumn<QString>("action");    // "counts", "films", "unvalidate"
        QTest::addColumn<QString>("elsewhere"); // run at another workstation after listing
        QTest::addColumn<int>("valid");         // the haematology row's Valid afterwards
        QTest::addColumn<QString>("op");        // its Operator; "*" the user's code
        QTest::addColumn<QString>("told");      // what the refusal says; "": none
        // Only a part of each sentence is given, because the test looks for it inside the joined
        // box texts.
        const QString changed = QStringLiteral("of sample 101 were changed at another workstation");
        const QString locked = QStringLiteral("Sample 101 was validated at another workstation");
        const QString validate = QStringLiteral("UPDATE HaemResults SET Valid = 1, Operator = 'ZZ' WHERE SampleID = 101");
        QTest::newRow("counts as listed are validated") << "counts" << "" << 1 << "*" << "";
        QTest::newRow("counts: a count changed since listed is not validated")
            << "counts" << "UPDATE HaemResults SET WBC = '19.9' WHERE SampleID = 101" << 0 << "OLD" << changed;
        QTest::newRow("counts: a row validated meanwhile keeps its validator")
            << "counts" << validate << 1 << "ZZ" << locked;
        QTest::newRow("films as listed are validated") << "films" << "" << 1 << "*" << "";
        // The comment is stored in Observations and not in the haematology row, so the comparison
        // with what was listed has to cover the comment shown as well as the counts.
        QTest::newRow("films: a film comment changed since listed is not validated")
            << "films" << "UPDATE Observations SET Comment = 'Blasts seen' WHERE SampleID = 101" << 0 << "OLD" << changed;
        QTest::newRow("films: a row validated meanwhile keeps its validator") << "films" << validate << 1 << "ZZ" << locked;
        // A Valid of -1 stands for "no row": the validation must not insert the deleted row again.
        QTest::newRow("films: a row deleted since listed is not stored again")
            << "films" << "DELETE FROM HaemResults WHERE SampleID = 101" << -1 << "" << changed;
        QTest::newRow("un-validation as listed") << "unvalidate" << "" << 0 << "*" << "";
        // Valid is still 1 here and only the operator differs, so the check before un-validating
        // must compare who validated the row and not just whether it is valid.
        QTest::newRow("un-validation: validated again by another since listed is left")
            << "unvalidate" << "UPDATE HaemResults SET Operator = 'ZZ' WHERE SampleID = 101" << 1 << "ZZ" << changed;
        QTest::newRow("un-validation: changed while not valid elsewhere is left")
            << "unvalidate" << "UPDATE HaemResults SET Valid = 0, WBC = '19.9' WHERE SampleID = 101" << 0 << "OLD"
            << changed;
    }
    void aBlockActionTakesOnlyWhatWasListed()
    {
        QFETCH(QString, action);
        QFETCH(QString, elsewhere);
        QFETCH(int, valid);
        QFETCH(QString, op);
        QFETCH(QString, told);
        const bool unvalidate = action == QLatin1String("unvalidate");
        addPatient(101, QStringLiteral("ANNE"));
        // The row starts valid only for un-validation, which needs something to undo. The operator
        // OLD shows afterwards whether the action wrote the row.
        ths::addHaem(101, {{QStringLiteral("cFilm"), 1},
                           {QStringLiteral("WBC"), QStringLiteral("6.1")},
                           {QStringLiteral("Valid"), unvalidate ? 1 : 0},
                           {QStringLiteral("Operator"), QStringLiteral("OLD")}});
        db::exec(0, QStringLiteral("INSERT INTO Observations (SampleID, Discipline, Comment) VALUES (?, ?, ?)"),
                 {101, QStringLiteral("Haematology"), QStringLiteral("Target cells seen")});
        // The screens are handled through their common base, which has the grid and the validate
        // button. The un-validate button belongs to the film list alone, so the cast further down
        // relies on "unvalidate" having opened that screen here.
        qv::HaemSummaryScreen* f = nullptr;
        if (action == QLatin1String("counts"))
            f = &ths::openOn<qv::frmHaemSummary>(Day);
        else
            f = &ths::openOn<qv::frmHaemBSummary>(Day);
        QCOMPARE(ths::column(f->g, 0), QStringList{"101"});
        if (!elsewhere.isEmpty()) {
            // The change goes through a second connection, as another workstation's would, and it
            // must come after the list was read and before the button is clicked. Made earlier, it
            // would simply be part of what was listed.
            db::Connection second;
            QVERIFY(qvtest::openSecond(second));
            db::exec(second, elsewhere);
        }
        ths::selectRows(f->g, 1, 1);
        if (unvalidate) {
            // Un-validation asks for the password first and for the confirmation second, so the
            // answers are queued in that order.
            qv::BoxHook::push(QStringLiteral("secret"));
            qv::BoxHook::push(qv::vbYes);
            static_cast<qv::frmHaemBSummary*>(f)->cmdUnValidate->click();
        } else {
            qv::BoxHook::push(qv::vbYes);
            qv::BoxHook::push(qv::vbYes);
            f->bValidate->click();
        }
        const QStringList texts = qv::BoxHook::texts();
        if (told.isEmpty())
            QVERIFY2(!texts.join(QLatin1Char('|')).contains(QStringLiteral("another workstation")),
                     qPrintable(texts.join(QLatin1Char('|'))));
        else
            QVERIFY2(texts.join(QLatin1Char('|')).contains(told), qPrintable(texts.join(QLatin1Char('|'))));
        const QList<db::Row> row = db::rows(0, QStringLiteral("SELECT Valid, Operator FROM HaemResults WHERE SampleID = 101"));
        QCOMPARE(row.isEmpty() ? -1 : row.first()["Valid"].toInt(), valid);
        if (!row.isEmpty())
            QCOMPARE(row.first()["Operator"].toString(), op == QLatin1String("*") ? qv::UserCode : op);
        // An action that took leaves one archive copy, un-validation included; a refused one
        // leaves none.
        QCOMPARE(ths::archived(101), told.isEmpty() ? 1 : 0);
        // The demographics go with the sample's validation, or not at all.
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT COALESCE(Valid, 0) FROM Demographics WHERE SampleID = ?"), 101).toInt(),
                 !unvalidate && told.isEmpty() ? 1 : 0);
    }

    // The summary's own validation is what it loaded (it does not fill the
    // list again): validating 201, then 201 and 202, validates 202 and keeps
    // 201 as this screen validated it, with no word of another workstation.
    void theSummarysOwnValidationIsWhatItLoaded()
    {
        for (qint64 sample : {201, 202}) {
            addPatient(sample, QStringLiteral("PAT %1").arg(sample));
            ths::addHaem(sample, {{QStringLiteral("WBC"), QStringLiteral("6.1")}, {QStringLiteral("Valid"), 0}});
        }
        auto& f = ths::openOn<qv::frmHaemSummary>(Day);
        // The first pass validates row 1 alone and the second rows 1 and 2, so in the second pass
        // the stored row of 201 differs from what the fill read, but only by this screen's own
        // write. The screen must count that write as known, or it would refuse 201 as changed
        // elsewhere.
        for (int last : {1, 2}) {
            ths::selectRows(f.g, 1, last);
            qv::BoxHook::push(qv::vbYes);
            qv::BoxHook::push(qv::vbYes);
            f.bValidate->click();
        }
        const QString told = qv::BoxHook::texts().join(QLatin1Char('|'));
        QVERIFY2(!told.contains(QStringLiteral("another workstation")), qPrintable(told));
        // The second pass counts both selected rows, although only 202 was still to be done.
        QVERIFY2(told.endsWith(QStringLiteral("2 rows validated.")), qPrintable(told));
        for (qint64 sample : {201, 202}) {
            QCOMPARE(ths::valueOf(QStringLiteral("SELECT Valid FROM HaemResults WHERE SampleID = ?"), sample).toInt(), 1);
            QCOMPARE(ths::valueOf(QStringLiteral("SELECT Operator FROM HaemResults WHERE SampleID = ?"), sample).toString(),
                     qv::UserCode);
            // One copy each shows that 201 was not archived again in the second pass.
            QCOMPARE(ths::archived(sample), 1);
        }
    }

    // A block action that fails (the haematology table taken away, a sample's
    // write refused) stops at that sample: the samples before it stay done,
    // the rest are not, and one sentence says exactly that.
    void aFailedBlockActionSaysHowFarItWent_data()
    {
        QTest::addColumn<QString>("action");  // "counts", "films", "unvalidate"
        QTest::addColumn<QString>("failure"); // "away": the table renamed before the run; else the sample refused
        QTest::addColumn<QList<int>>("done");  // 101 to 104: 1 when the action took
        QTest::addColumn<QString>("told");
        QTest::newRow("counts: the table taken away before the run")
            << "counts" << "away" << QList<int>{0, 0, 0, 0}
            << "\"Validate Selected Rows\" could not be done. Nothing was changed.";
        // The wording follows how many samples were done and how many are left. Three done read
        // "101 to 103", two "101 and 102", and one takes the singular. "and after" is added only
        // when the refused sample is not the last one selected.
        QTest::newRow("counts: the last sample refused")
            << "counts" << "104" << QList<int>{1, 1, 1, 0}
            << "Samples 101 to 103 were validated; 104 could not be. Nothing more was changed.";
        QTest::newRow("films: the second sample refused")
            << "films" << "102" << QList<int>{1, 0, 0, 0}
            << "Sample 101 was validated; 102 and after could not be. Nothing more was changed.";
        QTest::newRow("un-validation: the third sample refused")
            << "unvalidate" << "103" << QList<int>{1, 1, 0, 0}
            << "Samples 101 and 102 were unvalidated; 103 and after could not be. Nothing more was changed.";
    }
    void aFailedBlockActionSaysHowFarItWent()
    {
        QFETCH(QString, action);
        QFETCH(QString, failure);
        QFETCH(QList<int>, done);
        QFETCH(QString, told);
        const bool unvalidate = action == QLatin1String("unvalidate");
        for (qint64 sample : {101, 102, 103, 104}) {
            addPatient(sample, QStringLiteral("PATIENT %1").arg(sample));
            ths::addHaem(sample, {{QStringLiteral("cFilm"), 1}, {QStringLiteral("Valid"), unvalidate ? 1 : 0}});
        }
        qv::HaemSummaryScreen* f = nullptr;
        if (action == QLatin1String("counts"))
            f = &ths::openOn<qv::frmHaemSummary>(Day);
        else
            f = &ths::openOn<qv::frmHaemBSummary>(Day);
        ths::selectRows(f->g, 1, 4);
        // Collects the questions that must come before the failure sentence, so that the whole run
        // of boxes can be compared at once.
        QStringList asked;
        if (unvalidate) {
            qv::BoxHook::push(QStringLiteral("secret"));
            qv::BoxHook::push(qv::vbYes);
            asked << QStringLiteral("Password!") << QStringLiteral("unValidate all SELECTED rows?");
        } else {
            qv::BoxHook::push(qv::vbYes);
            qv::BoxHook::push(qv::vbYes);
            asked << QStringLiteral("Validate all SELECTED rows?") << QStringLiteral("Validate all demographics for SELECTED rows?");
        }
        {
            // The refusal is optional because the "away" row renames the table instead. The inner
            // block limits its life to the click, so it is gone before the checks begin.
            std::optional<RefuseWrites> refuse;
            if (failure == QLatin1String("away"))
                db::exec(0, QStringLiteral("ALTER TABLE HaemResults RENAME TO HaemResultsAway"));
            else
                refuse.emplace(QStringLiteral("HaemResults"), QStringLiteral("UPDATE"),
                               QStringLiteral("old.SampleID = %1").arg(failure));
            if (unvalidate)
                static_cast<qv::frmHaemBSummary*>(f)->cmdUnValidate->click();
            else
                f->bValidate->click();
            // The table must have its name back before the checks below, which read HaemResults.
            if (failure == QLatin1String("away"))
                db::exec(0, QStringLiteral("ALTER TABLE HaemResultsAway RENAME TO HaemResults"));
        }
        // The exact list proves that the failure is told once, after the questions, and not once
        // for every sample that was not done.
        QCOMPARE(qv::BoxHook::texts(), asked << told);
        for (int k = 0; k < 4; ++k) {
            const qint64 sample = 101 + k;
            // "done" tells whether the action took, and un-validation turns that into a Valid of
            // 0. With done 1, 1, 0, 0 the stored values must be 0, 0, 1, 1.
            QCOMPARE(ths::valueOf(QStringLiteral("SELECT Valid FROM HaemResults WHERE SampleID = ?"), sample).toInt(),
                     unvalidate ? 1 - done[k] : done[k]);
            // A sample not done leaves nothing of it written: no archive copy,
            // its demographics as they were.
            QCOMPARE(ths::archived(sample), done[k]);
            QCOMPARE(ths::valueOf(QStringLiteral("SELECT COALESCE(Valid, 0) FROM Demographics WHERE SampleID = ?"), sample)
                         .toInt(),
                     unvalidate ? 0 : done[k]);
        }
        // The list shows the samples as stored.
        QCOMPARE(ths::column(f->g, 0), (QStringList{"101", "102", "103", "104"}));
    }

    // "&Print Unvalidated" queues the block whole or not at all, and a
    // failure says so.
    void printUnvalidatedThatFailsQueuesNone()
    {
        for (qint64 sample : {101, 102}) {
            addPatient(sample, QStringLiteral("PATIENT %1").arg(sample));
            ths::addHaem(sample, {{QStringLiteral("cFilm"), 1}});
        }
        auto& f = ths::openOn<qv::frmHaemBSummary>(Day);
        ths::selectRows(f.g, 1, 2);
        {
            // The refusal is set on the second sample, so the request for 101 has been accepted by
            // the time 102 fails. The count of 0 below then shows that the first request was taken
            // back as well.
            RefuseWrites refuse(QStringLiteral("PrintPending"), QStringLiteral("INSERT"), QStringLiteral("new.SampleID = 102"));
            f.cmdPrintUn->click();
        }
        QCOMPARE(qv::BoxHook::texts(), QStringList{"\"Print Unvalidated\" could not be done. Nothing was changed."});
        QCOMPARE(db::scalar(0, QStringLiteral("SELECT COUNT(*) FROM PrintPending")).toInt(), 0);
    }

    void unvalidatingAsksThePasswordFirst_data()
    {
        // An empty "typed" means that the password box is cancelled, not that an empty password is
        // entered.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("wrong password") << "wrong" << false;
        QTest::newRow("cancelled box") << "" << false;
        QTest::newRow("the user's password") << "secret" << true;
    }
    void unvalidatingAsksThePasswordFirst()
    {
        QFETCH(QString, typed);
        QFETCH(bool, cleared);
        addPatient(101, QStringLiteral("ANNE"));
        ths::setDemographics(101, 1, QStringLiteral("Earlier"));
        ths::addHaem(101, {{QStringLiteral("cFilm"), 1}, {QStringLiteral("Valid"), 1}, {QStringLiteral("HealthLink"), 1}});
        auto& f = ths::openOn<qv::frmHaemBSummary>(Day);
        ths::selectRows(f.g, 1, 1);
        if (typed.isEmpty())
            qv::BoxHook::pushCancel();
        else
            qv::BoxHook::push(typed);
        // The confirmation is queued only for the right password, because otherwise the next box
        // is the refusal and not a question.
        if (cleared)
            qv::BoxHook::push(qv::vbYes);
        f.cmdUnValidate->click();
        QCOMPARE(qv::BoxHook::shown().value(0).text, QStringLiteral("Password!"));
        QCOMPARE(qv::BoxHook::shown().value(0).flags, 1L);
        QCOMPARE(qv::BoxHook::shown().value(1).text,
                 cleared ? QStringLiteral("unValidate Lab # 101?") : QStringLiteral("Invalid password!"));
        // Un-validating clears HealthLink together with Valid and archives one copy. After a wrong
        // or cancelled password both flags stay 1 and no copy is made.
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT Valid FROM HaemResults WHERE SampleID = ?"), 101).toInt(), cleared ? 0 : 1);
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT HealthLink FROM HaemResults WHERE SampleID = ?"), 101).toInt(),
                 cleared ? 0 : 1);
        QCOMPARE(ths::archived(101), cleared ? 1 : 0);
        // The demographics stay valid in every case: un-validation takes back the counts only.
        QCOMPARE(ths::valueOf(QStringLiteral("SELECT Valid FROM Demographics WHERE SampleID = ?"), 101).toInt(), 1);
        if (cleared)
            QCOMPARE(ths::column(f.g, 0), QStringList{"101"}); // refilled: still on the "All" view
    }

    void printUnvalidatedQueuesOneRequestPerSample()
    {
        addPatient(101, QStringLiteral("ANNE"), QStringLiteral("Ward 3"), QStringLiteral("DR WHO"), QStringLiteral("DR GP"));
        ths::addHaem(101, {{QStringLiteral("cFilm"), 1}});
        auto& f = ths::openOn<qv::frmHaemBSummary>(Day);
        // isHidden() reports the button's own state, whereas isVisible() would also depend on its
        // window being on the screen. The button is offered on the view the list opens with and on
        // "not valid", and is hidden on "valid, not printed".
        QVERIFY(!f.cmdPrintUn->isHidden());
        f.v[0]->click();
        QVERIFY(f.cmdPrintUn->isHidden());
        f.v[3]->click();
        QVERIFY(!f.cmdPrintUn->isHidden());
        ths::selectRows(f.g, 1, 1);
        f.cmdPrintUn->click();
        // The second click is deliberate: asking again for a sample already waiting must leave one
        // request and not two.
        f.cmdPrintUn->click();
        const QList<db::Row> rows = db::rows(0, QStringLiteral("SELECT Department, Initiator, Ward, GP, Clinician, pTime "
                                                               "FROM PrintPending WHERE SampleID = 101"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][QStringLiteral("Department")].toString(), QStringLiteral("K"));
        QCOMPARE(rows[0][QStringLiteral("Initiator")].toString(), qv::UserCode);
        // Ward, GP and clinician must match what addPatient stored, so the request carries the
        // patient's details as well as the sample number.
        QCOMPARE(rows[0][QStringLiteral("Ward")].toString(), QStringLiteral("Ward 3"));
        QCOMPARE(rows[0][QStringLiteral("GP")].toString(), QStringLiteral("DR GP"));
        QCOMPARE(rows[0][QStringLiteral("Clinician")].toString(), QStringLiteral("DR WHO"));
        QVERIFY(rows[0][QStringLiteral("pTime")].isNull());
    }

    // The list opens in ascending order, so the first click on the heading reverses it and the
    // second puts it back. Sample 1000 leads the descending order only if the numbers are compared
    // as numbers; as text, 102 would come first.
    void theFirstHeadingClickSortsDescending()
    {
        for (qint64 s : {101, 102, 1000})
            ths::addHaem(s, {{QStringLiteral("cFilm"), 1}});
        auto& f = ths::openOn<qv::frmHaemBSummary>(Day);
        f.g->clickCell(0, 0);
        QCOMPARE(ths::column(f.g, 0), (QStringList{"1000", "102", "101"}));
        f.g->clickCell(0, 0);
        QCOMPARE(ths::column(f.g, 0), (QStringList{"101", "102", "1000"}));
    }

    void aLongDayRepeatsTheHeadingOnEveryPage()
    {
        qv::HospName[0] = QStringLiteral("Example General Hospital");
        // Sixty samples are more than one page holds, and the check for at least two pages below
        // makes sure that a repeated heading is really being tested.
        for (qint64 s = 1; s <= 60; ++s) {
            addPatient(s, QStringLiteral("PATIENT %1").arg(s));
            ths::addHaem(s, {{QStringLiteral("Hgb"), QStringLiteral("12.34")}, {QStringLiteral("ESR"), QStringLiteral("7")},
                        {QStringLiteral("cFilm"), 1}, {QStringLiteral("MonoSpot"), QStringLiteral("Neg")}});
        }
        auto& f = ths::openOn<qv::frmHaemSummary>(Day);
        // The box now shows 14/03/2024 while the list still holds 12/03/2024. The printed title
        // must carry the day of the rows on the paper, not the day in the box.
        f.dtRunDate->setDate(Day.addDays(2)); // picked, not yet listed
        f.bPrint->click();
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(qv::Printer().lastDocument());
        QVERIFY(pages.size() >= 2);
        qvtest::PrintoutRules rules;
        // This is the heading line as it reads in the page text, with the column titles parted by
        // single spaces.
        rules.heading = QStringLiteral("Lab # Chart DoB Name Clinician GP WBC RBC Hgb MCV Pla ESR Film IM");
        QCOMPARE(qvtest::printoutFaults(pages, rules), QStringList());
        const QString first = pages[0].text();
        QVERIFY2(first.contains(QStringLiteral("Example General Hospital")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("Haematology - Summary 12/03/2024")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("Sorted by Lab Run Number")), qPrintable(first));
        // Film and IM stay on the row's own line.
        QVERIFY2(pages[0].lines().contains(QStringLiteral("1 01/05/70 PATIENT 1 DR WHO DR GP 12.3 7 Yes Neg")),
                 qPrintable(pages[0].lines().join(QLatin1Char('\n'))));
    }

    void anEmptyFilmListPrintsNothing()
    {
        auto& f = ths::openOn<qv::frmHaemBSummary>(Day);
        // The files are counted before and after because earlier tests may have printed; only the
        // difference belongs to this click.
        const int before = int(qv::LinePrinter::pdfFiles().size());
        f.bPrint->click();
        QCOMPARE(int(qv::LinePrinter::pdfFiles().size()), before);
    }
};

QV_TEST(TestHaemSummaryScreens)
#include "tst_haemsummaryscreens.moc"
