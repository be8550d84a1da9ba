// Every printout of the definition screens printed alone and again after a
// landscape document in small type, as a user prints one after another: the
// same pages both times, each heading and row on one line, and a comment too
// long for the page going on under its column in the list's own type.
#include "db/Sql.h"
#include "definitions/screens/DeptTestListScreens.h"
#include "definitions/screens/LimitListScreens.h"
#include "definitions/screens/frmBioPODPU.h"
#include "definitions/screens/frmClinicians.h"
#include "definitions/screens/frmComments.h"
#include "definitions/screens/frmGps.h"
#include "definitions/screens/frmHospital.h"
#include "definitions/screens/frmListsGeneric.h"
#include "definitions/screens/frmWardList.h"
#include "frame/widgets/LinePrinter.h"
#include "screens/ScreenFixture.h"
#include "support/PrintInARow.h"
#include "DefinitionsFixture.h"
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;

namespace tst_printoutsinarow {

// A GP, clinician or ward of the site's own hospital.
void source(const QString& table, db::Values v)
{
    // The hospital is set up twice, as a list row and in the global HospName[0]. The global
    // outlives the test, so cleanup() has to put it back.
    addRow("HO", "EXH", "Example Hospital", 1);
    HospName[0] = QStringLiteral("EXAMPLE HOSPITAL");
    // v is taken by value so that these shared columns can be added to the caller's own. InUse 1
    // is what shows as Yes in the expected clinician and ward rows.
    v.append({{"HospitalCode", "EXH"}, {"InUse", 1}, {"ListOrder", 1}});
    db::insert(qvtest::conn(), table, v);
}

// Callers name T outright because openScreen's unique pointer converts to a shared_ptr but could
// not be used to deduce T.
template <class T>
std::function<void()> printing(std::shared_ptr<T> f, QPushButton* T::*button)
{
    // The lambda holds its own share of the form, so the form lives as long as the returned
    // function and can be printed from again and again.
    return [f, button] { (f.get()->*button)->click(); };
}

QString longComment()
{
    // remark1 to remark9 take 8 characters each with their space, 72 in all, and remark10 to
    // remark31 take 9 each, 198 more. The loop therefore stops at exactly 270 with 31 whole words,
    // left() has nothing to cut, and the text ends in a space.
    QString text;
    for (int k = 1; text.size() < 270; ++k)
        text += QStringLiteral("remark%1 ").arg(k);
    return text.left(270);
}

const QList<qvtest::PrintoutCase>& cases()
{
    // Built once, on the first call, and shared after that. Building it only stores the lambdas; a
    // case's rows are inserted and its form opened when its lambda is called.
    static const QList<qvtest::PrintoutCase> all{
        {"the GP list",
         [] {
             source("GPs", {{"Code", "EXG"},
                            {"Text", "Dr Example Practitioner Of A Very Long Practice Name"},
                            {"Addr0", "Example Health Centre"}});
             return printing<frmGps>(openScreen<frmGps>(), &frmGps::cmdPrint);
         },
         {"Code GP Name Addr", "EXG Dr Example Practitioner Of A Very Long Practice Name Example Health Centre"},
         {"Dr Example Practitioner Of A Very Long Practice Name"}},
        {"the clinician list",
         [] {
             // The name is too long for its column: the expected line stops at "With" and goes
             // straight on to Ward A, so the row keeps to one line.
             source("Clinicians", {{"Code", "EXP"},
                                   {"Text", "Dr Example Physician With A Long Name"},
                                   {"SurName", "Dr Example Physician With A Long Name"},
                                   {"Ward", "Ward A"}});
             return printing<frmClinicians>(openScreen<frmClinicians>(), &frmClinicians::cmdPrint);
         },
         {"In Use Code Clinician Ward", "Yes EXP Dr Example Physician With Ward A"},
         {"EXP", "Ward A"}},
        {"the ward list",
         [] {
             source("Wards", {{"Code", "EXA"}, {"Text", "Ward A"}});
             return printing<frmWardList>(openScreen<frmWardList>(), &frmWardList::cmdPrint);
         },
         {"In Use Code Text", "Yes EXA Ward A"}},
        {"a code list",
         [] {
             addRow("BioAnalysers", "A1", "First analyser", 1);
             // The callback sets which list the form shows. ListType matches the code the row was
             // added under, and ListTypeNames supplies the plural in the expected heading.
             return printing<frmListsGeneric>(openScreen<frmListsGeneric>([](frmListsGeneric& f) {
                                                  f.ListType = "BioAnalysers";
                                                  f.ListTypeName = "Biochemistry Analyser";
                                                  f.ListTypeNames = "Biochemistry Analysers";
                                              }),
                                              &frmListsGeneric::cmdPrint);
         },
         {"List of Biochemistry Analysers", "A1 First analyser"}},
        {"the hospital list",
         [] {
             addRow("HO", "A", "Aldmoor", 1);
             return printing<frmHospital>(openScreen<frmHospital>(), &frmHospital::cmdPrint);
         },
         {"List of Hospitals", "A Aldmoor"}},
        {"the comment list with a comment of 270 characters",
         [] {
             // Only the start of the comment is expected here, as the rest runs on to further
             // lines; aLongCommentGoesOnUnderItsColumn checks the whole of it.
             addRow("BA", "AAA", longComment(), 1);
             return printing<frmComments>(
                 openScreen<frmComments>([](frmComments& f) { f.optType[11]->setChecked(true); }), &frmComments::cmdPrint);
         },
         {"List of C&S Comments", "AAA remark1 remark2"}},
        {"a plausible range list",
         [] {
             // No low limit is given, so the expected row goes straight from the name to 60.
             deftest::bio({{"ShortName", "Alb"}, {"PlausibleHigh", 60}});
             return printing<frmBioPlausible>(openScreen<frmBioPlausible>(), &frmBioPlausible::printButton);
         },
         {"Parameter Low High", "Alb 60"}},
        {"the auto-validation ranges",
         [] {
             deftest::bio({{"AutoValLow", 1}, {"AutoValHigh", 10}});
             return printing<frmBioAutoVal>(openScreen<frmBioAutoVal>([](frmBioAutoVal& s) { s.Disp = "Bio"; }),
                                            &frmBioAutoVal::printButton);
         },
         {"List of Biochemistry AutoValidate Ranges."}},
        {"the biochemistry panel order",
         [] {
             // The long name is there to press against the next column. This case lists no
             // expected lines of its own.
             deftest::bio({{"ShortName", "Alb"}, {"LongName", "Albumin of a name long enough to reach the next column"}});
             return printing<frmBioPODPU>(openScreen<frmBioPODPU>(), &frmBioPODPU::cmdPrint);
         }},
    };
    return all;
}

class TestDefinitionPrintoutsInARow : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        // Kept before any case runs, because source() overwrites the name. Qt Test calls cleanup()
        // after a failed test too, so the name is put back either way.
        m_site = HospName[0];
    }
    void cleanup() { HospName[0] = m_site; }

    // The data rows and the test body use the same static list, so a row always refers to the case
    // it was made from.
    void printsTheSameAloneAndAfterAnotherDocument_data() { qvtest::addPrintoutRows(cases()); }
    void printsTheSameAloneAndAfterAnotherDocument() { QV_VERIFY_PRINTOUT_IN_A_ROW(cases()); }

    // The comment goes on under its own column, in the list's own type, and
    // every word of it is printed.
    void aLongCommentGoesOnUnderItsColumn()
    {
        addRow("BA", "AAA", longComment(), 1);
        auto f = openScreen<frmComments>([](frmComments& s) { s.optType[11]->setChecked(true); });
        f->cmdPrint->click();
        const QList<qvtest::PdfPage> pages = qvtest::pdfPages(Printer().lastDocument());
        // Checked before pages[0] is read, which would be out of range if nothing had been
        // printed.
        QCOMPARE(pages.size(), 1);
        QStringList words;
        // -1 means no word found yet. The loop then keeps the smallest left edge of the remark
        // words, which is the column where the comment starts.
        double left = -1;
        for (const qvtest::PdfWord& w : pages[0].words) {
            if (!w.text.startsWith("remark"))
                continue;
            words << w.text;
            // Checked on each word, so a continuation line that dropped to smaller type fails and
            // is named by its word.
            QVERIFY2(w.pointSize() > 9.4, qPrintable(w.text));
            if (left < 0 || w.box.left() < left)
                left = w.box.left();
        }
        // Joining in the order read catches a lost, repeated or misplaced word. trimmed() drops
        // the space that longComment() ends with.
        QCOMPARE(words.join(' '), longComment().trimmed());
        // Every line of it starts at the comment's column.
        int starts = 0;
        // A second pass is needed because the left edge is final only after all the words have
        // been seen. One word per line can start there, give or take 0.5, so this counts lines.
        for (const qvtest::PdfWord& w : pages[0].words)
            if (w.text.startsWith("remark") && qAbs(w.box.left() - left) < 0.5)
                ++starts;
        // At least three lines must start at the column, the first and two continuations. If
        // continuation lines began further left, they would set the edge and the first line would
        // not count.
        QVERIFY2(starts >= 3, qPrintable(pages[0].lines().join('\n')));
    }

private:
    QString m_site;
};

QV_TEST(TestDefinitionPrintoutsInARow)

} // namespace tst_printoutsinarow

#include "tst_printoutsinarow.moc"
