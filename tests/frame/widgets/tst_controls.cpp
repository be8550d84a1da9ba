// Screen and control utilities: key filter, type-ahead, cycled values and
// coloured code lists, fonts and tool tips.
#include "db/Sql.h"
#include "frame/core/Clock.h"
#include "frame/core/Colours.h"
#include "frame/widgets/Beep.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/modListColours.h"
#include "support/TestSupport.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

// Exercises the small helpers behind the program's input controls: what a box accepts or refuses,
// how typed text is completed, and how a click steps a field through a list of values. Qt Test
// runs the private slots by name, pairing a test with the slot of the same name ending in _data,
// whose rows the test fetches by column name and type. Most tests build their own widgets, send
// keys or call a helper directly, then compare the text, colours and return value. The coloured
// lists are read from rows the tests insert into the Lists table, and the beep counter, message
// recorder and clock are state outside the widgets, so tests set them up before the action they
// measure.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    // Qt Test finds this by its name and calls it before each test and again before each data row.
    // colourPairIsTwoNumbersOrNone relies on that: each of its rows inserts an OccultBlood entry
    // and then expects a list of exactly two.
    void init() { qvtest::clean(); }

    // A kept time shows as hh:mm; midnight means none and leaves the box as
    // empty as a box never typed in, its mask still there.
    void timeBoxShowsTheTimeOrNothing()
    {
        std::unique_ptr<QLineEdit> box(qv::TimeBox("tSampleTime"));
        QCOMPARE(box->objectName(), QStringLiteral("tSampleTime"));
        // With an input mask, text() still returns the mask's separator, so an empty box does not
        // read as an empty string. The box's own starting text is therefore the measure of
        // emptiness.
        const QString untouched = box->text();
        qv::ShowTimeInBox(box.get(), QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
        QCOMPARE(box->text(), QStringLiteral("09:07"));
        qv::ShowTimeInBox(box.get(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        QCOMPARE(box->text(), untouched);
        QCOMPARE(box->inputMask(), QStringLiteral("99:99;_"));
        // The digits are given without the colon, since the mask supplies it; this puts a time in
        // the box for EmptyTimeBox to take away.
        box->setText("1130");
        qv::EmptyTimeBox(box.get());
        QCOMPARE(box->text(), untouched);
    }

    // What is typed into a date box is the date it holds, or it is refused
    // with one sentence and the box keeps the date it held: never another day.
    // Typing starts in the day with the box holding 31/12/2026; "<Tab>" leaves
    // the box, "<BS>" is a Backspace.
    void typedDateIsStoredOrRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("held");
        QTest::addColumn<QString>("refusal");
        // Must equal the date the test body sets in the box, because refused rows expect to find
        // it again.
        const QDate before(2026, 12, 31);
        QTest::newRow("slashes after full sections") << "15/11/2026" << QDate(2026, 11, 15) << "";
        QTest::newRow("slashes after single digits") << "1/2/2020" << QDate(2020, 2, 1) << "";
        // No day starts with 5, so the section is finished after one key and the cursor moves to
        // the month. The slash typed next must not move it a second time, or 11 would land in the
        // year.
        QTest::newRow("a day above 3 moves on, its slash too") << "5/11/2026" << QDate(2026, 11, 5) << "";
        QTest::newRow("a month above 1 moves on, its slash too") << "15/3/2025" << QDate(2025, 3, 15) << "";
        QTest::newRow("digits only") << "15112026" << QDate(2026, 11, 15) << "";
        QTest::newRow("a leap day") << "29/02/2024" << QDate(2024, 2, 29) << "";
        // Only the day changes: 31/12/2026 becomes 15/12/2026, with month and year kept from the
        // starting date.
        QTest::newRow("the day alone, then Tab") << "15<Tab>" << QDate(2026, 12, 15) << "";
        // Backspace takes the 2 off the month 12, leaving 1; the next 1 makes it 11, so the result
        // is in November.
        QTest::newRow("a slip mended with Backspace") << "15/12<BS>1/2026" << QDate(2026, 11, 15) << "";
        QTest::newRow("a day the month lacks, with slashes")
            << "31/04/2020" << before << "31/04/2020 is not a date";
        // 1900 divides by 100 but not by 400, so it has no 29 February, unlike 2024 above. The
        // refusal shows the digits with slashes put in.
        QTest::newRow("a day the month lacks, as digits") << "29021900" << before << "29/02/1900 is not a date";
        QTest::newRow("day nought") << "00/11/2026" << before << "00/11/2026 is not a date";
        QTest::newRow("month thirteen") << "10132026" << before << "10/13/2026 is not a date";
        // A two-digit year is neither completed to 2020 nor filled up from the old year; the
        // refusal quotes it as typed.
        QTest::newRow("a year cut short, then Tab") << "15/11/20<Tab>" << before << "15/11/20 is not a date";
    }
    void typedDateIsStoredOrRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, held);
        QFETCH(QString, refusal);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QDateEdit* box = qv::DatePickerBox(QStringLiteral("dtSampleDate"));
        auto* next = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(next);
        box->setDate(QDate(2026, 12, 31));
        window.show();
        window.activateWindow();
        // Key focus is given only within an active window, so the test stops here if the window
        // does not become active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        // Section 0 is the day in dd/MM/yyyy; without this the first keys could go to another
        // section.
        box->setCurrentSectionIndex(0);
        // Recording has to be on before the first key, as a refusal may come during typing or on
        // leaving the box; the texts are read back at the end.
        qv::BoxHook::setRecording(true);
        // The loop header has no step: each branch moves i on by the length of what it used, 5 for
        // "<Tab>", 4 for "<BS>" and 1 for a plain character.
        for (int i = 0; i < typed.size();) {
            if (typed.mid(i).startsWith(QLatin1String("<Tab>"))) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                i += 5;
            } else if (typed.mid(i).startsWith(QLatin1String("<BS>"))) {
                QTest::keyClick(box, Qt::Key_Backspace);
                i += 4;
            } else {
                QTest::keyClick(box, typed[i].toLatin1());
                ++i;
            }
        }
        next->setFocus(); // the box is left
        QCOMPARE(box->date(), held);
        // The text is checked as well as the date: after a refusal the box must show the old date
        // again, not the rejected typing.
        QCOMPARE(box->text(), held.toString(QStringLiteral("dd/MM/yyyy")));
        const QStringList said = qv::BoxHook::texts();
        // Compares the whole list, so an accepted date must give no message and a refused one
        // exactly one.
        QCOMPARE(said, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    }

    void keyFilter_data()
    {
        // The character class handed to FilterKeyAscii; the number opening each row name is the
        // same class.
        QTest::addColumn<int>("cls");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept"); // empty: rejected
        QTest::newRow("0 digit") << 0 << "7" << "7";
        QTest::newRow("0 comparison") << 0 << "<" << "<";
        QTest::newRow("0 letter") << 0 << "a" << "";
        QTest::newRow("1 hyphen") << 1 << "-" << "-";
        QTest::newRow("1 digit") << 1 << "1" << "";
        QTest::newRow("2 y upper-cased") << 2 << "y" << "Y";
        QTest::newRow("2 other letter") << 2 << "x" << "";
        // The single quote separates the classes: refused in 3, kept in 4 and 6.
        QTest::newRow("3 quote") << 3 << "'" << "";
        QTest::newRow("3 accented") << 3 << QString::fromUtf8("é") << QString::fromUtf8("é");
        QTest::newRow("3 sign") << 3 << "@" << "@";
        QTest::newRow("3 not listed") << 3 << "&" << "";
        QTest::newRow("4 zero") << 4 << "0" << "";
        QTest::newRow("4 quote") << 4 << "'" << "'";
        QTest::newRow("5 point") << 5 << "." << "";
        QTest::newRow("6 quote") << 6 << "'" << "'";
        // A class the filter does not know refuses the key rather than letting it through.
        QTest::newRow("unknown class") << 9 << "a" << "";
    }
    void keyFilter()
    {
        QFETCH(int, cls);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        qv::resetBeepCount();
        // The result is the character code to use, or 0 for a refused key. It can differ from the
        // input: y, code 121, comes back as Y, code 89.
        const int got = qv::FilterKeyAscii(typed[0].unicode(), cls, false);
        QCOMPARE(got, kept.isEmpty() ? 0 : int(kept[0].unicode()));
        // A refused key beeps, a kept one does not.
        QCOMPARE(qv::beepCount(), kept.isEmpty() ? 1 : 0);
    }

    void keyFilterEnterAndBackspace()
    {
        // With the last argument true, Enter (13) comes back as Tab (9); with false it stays 13.
        // Backspace (8) passes unchanged.
        QCOMPARE(qv::FilterKeyAscii(13, 5, true), 9);
        QCOMPARE(qv::FilterKeyAscii(13, 5, false), 13);
        QCOMPARE(qv::FilterKeyAscii(8, 5, false), 8);
    }

    void keyFilterOnABox()
    {
        QLineEdit box;
        qv::installKeyFilter(&box, 2, false);
        qv::resetBeepCount();
        // In class 2, y and n are kept as capitals while 1 and Q are refused, which gives YN and
        // two beeps.
        QTest::keyClicks(&box, "y1nQ");
        QCOMPARE(box.text(), QStringLiteral("YN"));
        QCOMPARE(qv::beepCount(), 2);
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QStringLiteral("Y"));
    }

    void typeAhead()
    {
        QComboBox cbo;
        cbo.setEditable(true);
        cbo.addItems({"Haematology", "Histology", "Biochemistry"});
        // Adding items to an empty combo box selects the first one, so the edit text is cleared to
        // let the first key start a new word.
        cbo.setEditText(QString());
        qv::installAutoComplete(&cbo, false);
        QLineEdit* le = cbo.lineEdit();
        QTest::keyClicks(le, "H");
        QCOMPARE(le->text(), QStringLiteral("Haematology"));
        // The completed part is left selected so that the next key replaces it: H plus the
        // selected rest, then i, gives Hi, which finds Histology.
        QCOMPARE(le->selectedText(), QStringLiteral("aematology"));
        QTest::keyClicks(le, "i");
        QCOMPARE(le->text(), QStringLiteral("Histology"));
        QCOMPARE(le->selectedText(), QStringLiteral("stology"));
        // No entry starts so: the key is typed as it is.
        QTest::keyClicks(le, "x");
        QCOMPARE(le->text(), QStringLiteral("Hix"));
        // Called directly, AutoComplete returns a code still to be handled, here Backspace, and
        // returns 0 when it has filled the box itself, as with b below.
        QCOMPARE(qv::AutoComplete(&cbo, 8, false), 8);
        // Upper-casing.
        cbo.setEditText(QString());
        QCOMPARE(qv::AutoComplete(&cbo, 'b', true), 0);
        QCOMPARE(le->text(), QStringLiteral("Biochemistry"));
    }

    void queryComboFindsTheListedSpelling()
    {
        QComboBox cbo;
        cbo.setEditable(true);
        cbo.addItems({"Haematology", "Histology"});
        cbo.setEditText("histology");
        QCOMPARE(qv::QueryCombo(&cbo), QStringLiteral("Histology"));
        // The beginning of an entry is not enough here, unlike in type-ahead: the whole text must
        // match, apart from case.
        cbo.setEditText("histo");
        QCOMPARE(qv::QueryCombo(&cbo), QString());
    }

    void cycledValues_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("next, case ignored") << "neg" << "Pos";
        QTest::newRow("after the last, the first") << "Eq" << "Neg";
        QTest::newRow("not listed stays") << "Maybe" << "Maybe";
    }
    void cycledValues()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QStringList values{"Neg", "Pos", "Eq"};
        QLabel lbl(before);
        qv::CycleControlValue(values, &lbl);
        QCOMPARE(lbl.text(), after);
        QLineEdit txt(before);
        qv::CycleControlValue(values, &txt);
        QCOMPARE(txt.text(), after);
        qv::FlexGrid g;
        g.setTextMatrix(1, 1, before);
        // CycleControlValue gets no cell position, so for a grid it works on the current cell,
        // which has to be set first.
        g.setRow(1);
        g.setCol(1);
        qv::CycleControlValue(values, &g);
        QCOMPARE(g.textMatrix(1, 1), after);
    }

    void colourListFromTheCodeList()
    {
        // Inserted before Negative but with the higher ListOrder, so the order found below comes
        // from ListOrder and not from insertion.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse, \"Default\") VALUES (?, ?, ?, ?, ?, ?)",
                 {"HPylori", "P", "Positive", 2, 1, "255|16777215"});
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse, \"Default\") VALUES (?, ?, ?, ?, ?, ?)",
                 {"HPylori", "N", "Negative", 1, 0, "65280"});
        // Another ListType, which must stay out: the size of 3 is the blank entry plus the two
        // HPylori rows. The type is asked for in lower case and still matches.
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse) VALUES (?, ?, ?, ?, ?)",
                 {"Other", "X", "Other", 1, 1});
        qv::ColourList list;
        qv::LoadListGenericColour(list, "hpylori");
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].Text, QString());
        QCOMPARE(list[0].BackColour, qv::vbButtonFace);
        QCOMPARE(list[1].Text, QStringLiteral("Negative")); // list order, in use or not
        QCOMPARE(list[1].BackColour, qv::vbButtonFace);    // one part only: button face and black
        QCOMPARE(list[1].ForeColour, 0L);
        QCOMPARE(list[2].BackColour, 255L);
        QCOMPARE(list[2].ForeColour, 16777215L);

        QLabel lbl("Negative");
        qv::CycleLabel(list, &lbl);
        QCOMPARE(lbl.text(), QStringLiteral("Positive"));
        // Stored colours carry red in the lowest byte, so 255 is pure red and 16777215 is white.
        QCOMPARE(lbl.palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(lbl.palette().color(QPalette::WindowText), QColor(255, 255, 255));
        // Positive is the last entry, so the next step wraps round to the blank one at index 0.
        qv::CycleLabel(list, &lbl);
        QCOMPARE(lbl.text(), QString());
        lbl.setText("negative"); // case counts: not in the list, so the blank entry
        qv::CycleLabel(list, &lbl);
        QCOMPARE(lbl.text(), QString());
        QCOMPARE(lbl.palette().color(QPalette::Window), qv::colourFromStored(qv::vbButtonFace));

        qv::FlexGrid g;
        g.setFormatString("Test|Result");
        g.setTextMatrix(1, 1, "Positive");
        qv::CycleGridCell(list, 1, 1, &g);
        QCOMPARE(g.textMatrix(1, 1), QString());
        qv::CycleGridCell(list, 1, 1, &g);
        QCOMPARE(g.textMatrix(1, 1), QStringLiteral("Negative"));
        QCOMPARE(g.row(), 1);
        QCOMPARE(g.col(), 1);

        QLineEdit txt;
        // An empty box shows the blank entry 0, so the first step gives entry 1, Negative.
        qv::CycleTextBox(list, &txt);
        QCOMPARE(txt.text(), QStringLiteral("Negative"));
    }

    void colourPairIsTwoNumbersOrNone_data()
    {
        QTest::addColumn<QString>("stored");
        // QFETCH needs the very type declared for the column, hence the L suffixes and the casts
        // to long in the rows.
        QTest::addColumn<long>("back");
        QTest::addColumn<long>("fore");
        QTest::newRow("two numbers, background first") << "255|16777215" << 255L << 16777215L;
        QTest::newRow("a system colour kept as stored") << "-2147483643|0" << -2147483643L << 0L;
        QTest::newRow("words: button face and black, never black on black") << "abc|x" << long(qv::vbButtonFace) << 0L;
        // One unreadable half drops the pair: the readable 255 is not used as the text colour
        // here, nor as the background in the next row.
        QTest::newRow("an empty background") << "|255" << long(qv::vbButtonFace) << 0L;
        QTest::newRow("an empty text colour") << "255|" << long(qv::vbButtonFace) << 0L;
    }
    void colourPairIsTwoNumbersOrNone()
    {
        QFETCH(QString, stored);
        QFETCH(long, back);
        QFETCH(long, fore);
        db::exec(0, "INSERT INTO Lists (ListType, Code, Text, ListOrder, InUse, \"Default\") VALUES (?, ?, ?, ?, ?, ?)",
                 {"OccultBlood", "P", "Positive", 1, 1, stored});
        qv::ColourList list;
        qv::LoadListGenericColour(list, "OccultBlood");
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].BackColour, back);
        QCOMPARE(list[1].ForeColour, fore);
    }

    // A list whose codes share texts: Positive twice in different colours,
    // Negative twice alike.
    static qv::ColourList sharedTexts()
    {
        // The tests below refer to these entries by index: Positive is 1 and 3, Negative 2 and 4,
        // Equivocal 5. Inserting or moving an entry changes their expected numbers. Qt Test does
        // not run this as a test, because it returns a value.
        return {{QString(), qv::vbButtonFace, 0},
                {"Positive", 255, 16777215},
                {"Negative", 65280, 1},
                {"Positive", 65535, 1},
                {"Negative", 65280, 1},
                {"Equivocal", 16776960, 1}};
    }

    void steppingGoesOnFromTheEntryShown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<long>("back");
        QTest::addColumn<long>("fore");
        // Index of the entry the field was last set from, or -1 when that is not known, as for a
        // value loaded from storage.
        QTest::addColumn<int>("setFrom");
        QTest::addColumn<int>("next");
        QTest::newRow("set from the second of a text: the entry after it") << "Positive" << 65535L << 1L << 3 << 4;
        QTest::newRow("set from the first of a text: the entry after it") << "Positive" << 255L << 16777215L << 1 << 2;
        QTest::newRow("set from the first of two alike entries: the second") << "Negative" << 65280L << 1L << 2 << 3;
        QTest::newRow("a stored value: the entry of its text and colours") << "Positive" << 65535L << 1L << -1 << 4;
        // Entries 2 and 4 both fit, and nothing tells which was meant; the last, 4, counts as
        // shown, so the step goes to 5.
        QTest::newRow("a stored value alike two entries: after the last of them") << "Negative" << 65280L << 1L << -1 << 5;
        // Entry 1 is Positive with 255 and 16777215, but the field shows 65535 and 1. The
        // remembered index is dropped, text and colours find entry 3, and the step goes to 4.
        QTest::newRow("set from an entry the field no longer shows: by text and colours")
            << "Positive" << 65535L << 1L << 1 << 4;
        // No Positive has these colours, so the text alone decides: its first entry is 1 and the
        // step goes to 2.
        QTest::newRow("colours changed since: after the first of the text") << "Positive" << 0L << 0L << -1 << 2;
        QTest::newRow("an unknown value: the blank first entry") << "Maybe" << 0L << 0L << -1 << 0;
        QTest::newRow("case counts: the blank first entry") << "positive" << 255L << 16777215L << -1 << 0;
        QTest::newRow("the blank first entry: the first value") << "" << long(qv::vbButtonFace) << 0L << -1 << 1;
        QTest::newRow("after the last: the blank first entry") << "Equivocal" << 16776960L << 1L << 5 << 0;
    }
    void steppingGoesOnFromTheEntryShown()
    {
        QFETCH(QString, text);
        QFETCH(long, back);
        QFETCH(long, fore);
        QFETCH(int, setFrom);
        QFETCH(int, next);
        const qv::ColourList list = sharedTexts();
        // ShownEntry works out where the field stands, and NextEntry turns that into the following
        // index, going back to 0 after the last entry or when nothing was found.
        QCOMPARE(qv::NextEntry(list, qv::ShownEntry(list, text, back, fore, setFrom)), next);
    }

    // Clicking a field from blank goes through every entry of the list and
    // back to blank, whatever the control: none sticks on a shared text.
    void clicksReachEveryEntry_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("label") << "label";
        QTest::newRow("text box") << "text box";
        QTest::newRow("grid cell") << "grid cell";
        QTest::newRow("plain texts") << "plain texts";
    }
    void clicksReachEveryEntry()
    {
        QFETCH(QString, control);
        const qv::ColourList list = sharedTexts();
        QStringList texts;
        for (const qv::ColourListEntry& e : list)
            texts << e.Text;
        QLabel lbl;
        QLineEdit txt;
        qv::FlexGrid g;
        g.setFormatString("Test|Result|Other");
        // Column 2 starts from its own value and is stepped in the same loop, so a position
        // remembered for the whole grid instead of the cell would upset column 1.
        g.setTextMatrix(1, 2, "Negative"); // another cell's steps are its own
        for (int click = 1; click <= list.size(); ++click) {
            // The fields start blank, at entry 0, so click n must reach n modulo 6: click 3 gives
            // entry 3, click 6 the blank again. At click 3 the field shows Negative from entry 2;
            // judged by looks alone it would count as entry 4 and jump to 5, so the position must
            // be remembered between clicks.
            const int want = click % int(list.size());
            QString shown;
            QColor back;
            if (control == QLatin1String("label")) {
                QCOMPARE(qv::CycleLabel(list, &lbl), want);
                shown = lbl.text();
                back = lbl.palette().color(QPalette::Window);
            } else if (control == QLatin1String("text box")) {
                QCOMPARE(qv::CycleTextBox(list, &txt), want);
                shown = txt.text();
                // A text box paints its background with the Base role, a label with Window.
                back = txt.palette().color(QPalette::Base);
            } else if (control == QLatin1String("grid cell")) {
                QCOMPARE(qv::CycleGridCell(list, 1, 1, &g), want);
                qv::CycleGridCell(list, 1, 2, &g);
                shown = g.textMatrix(1, 1);
                back = g.cellBackColor(1, 1);
            } else {
                // Plain texts carry no colours to tell the two Positives apart. Going by the first
                // match, the step after entry 3 would return to 2 and never reach Equivocal. The
                // colour checks below do not apply, hence the continue.
                qv::CycleControlValue(texts, &txt);
                QCOMPARE(txt.text(), texts[want]);
                continue;
            }
            QCOMPARE(shown, list[want].Text);
            QCOMPARE(back, qv::colourFromStored(list[want].BackColour));
        }
    }

    void blinkEndsHidden()
    {
        // The manual clock makes an exact figure possible: the blinking must account for 1000
        // milliseconds, which real time would not give to the millisecond.
        qv::Clock::setManual(true);
        QLabel lbl("No Previous Details");
        const qint64 start = qv::Clock::msecs();
        qv::FlashNoPrevious(&lbl);
        QVERIFY(lbl.isHidden());
        QCOMPARE(qv::Clock::msecs() - start, 1000);
    }

    void fontAndToolTips()
    {
        QWidget screen;
        auto* lbl = new QLabel("x", &screen);
        lbl->setToolTip("tip");
        QFont bold = lbl->font();
        bold.setBold(true);
        lbl->setFont(bold);
        const QString before = lbl->font().family();
        // An empty font name leaves the fonts as they are.
        qv::Set_Font(&screen, "");
        QCOMPARE(lbl->font().family(), before);
        qv::Set_Font(&screen, "Liberation Mono");
        QCOMPARE(lbl->font().family(), QStringLiteral("Liberation Mono"));
        // Only the family is replaced; the label keeps its own bold setting. The helper is given
        // the parent, and the change must reach the child.
        QVERIFY(lbl->font().bold());
        // True leaves existing tips in place and false clears them, on the child label too.
        qv::SetToolTip(true, &screen);
        QCOMPARE(lbl->toolTip(), QStringLiteral("tip"));
        qv::SetToolTip(false, &screen);
        QCOMPARE(lbl->toolTip(), QString());
    }

    void listAndComboSizes()
    {
        QListWidget lst;
        lst.addItems({"a", "b", "c"});
        qv::FitListHeight(&lst);
        // Three items must get at least four rows' height, so there is room to spare beyond the
        // entries themselves.
        QVERIFY(lst.height() >= 4 * lst.sizeHintForRow(0));
        QComboBox cbo;
        cbo.addItems({"short", "a much longer entry of the list"});
        QVERIFY(qv::SetComboDropWidth(&cbo));
        // The drop-down list has to be wider than the short first entry needs, since a longer one
        // follows it.
        QVERIFY(cbo.view()->minimumWidth() > QFontMetrics(cbo.font()).horizontalAdvance("short"));
        qv::SetComboDropHeight(&cbo, 12);
        QCOMPARE(cbo.maxVisibleItems(), 12);
    }
};

QV_TEST(TestControls)
#include "tst_controls.moc"
