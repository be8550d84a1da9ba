// A typed text that is looked up is never longer than the stored values it is
// compared with: each such box takes no more, and each look-up answers a
// longer text without asking the server.
#include "ExampleSite.h"
#include "db/Sql.h"
#include "db/StatementCount.h"
#include "frame/core/ExampleData.h"
#include "frame/core/Globals.h"
#include "frame/core/TextWidths.h"
#include "frame/core/basOptions.h"
#include "frame/core/basPatient.h"
#include "frame/core/basShared.h"
#include "frame/widgets/BoxHook.h"
#include "histology/CaseStore.h"
#include "histology/screens/frmEditHisto.h"
#include "histology/screens/frmEditSemen.h"
#include "history/CopyTo.h"
#include "history/PatientSearch.h"
#include "history/screens/frmCopyTo.h"
#include "history/screens/frmPatHistoryNew.h"
#include "micro/MicroDemographics.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "results/HaemResults.h"
#include "results/screens/frmEditAll.h"
#include "support/TestSupport.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

using namespace qv;

namespace tst_textwidths {

// Holds typed texts to the same width constants in two places: the boxes that take them and the
// look-ups that use them. The box test builds a screen by name through makeScreen, overfills one
// box and measures what is left in it; a name makeScreen does not know gives a null pointer, which
// the test rejects. The look-up test runs each entry of lookUps() with statement counting on and
// checks whether the count moved. Its data rows carry only an index into that list.
std::unique_ptr<QWidget> makeScreen(const QString& name)
{
    if (name == QLatin1String("frmEditAll"))
        return std::make_unique<frmEditAll>();
    if (name == QLatin1String("frmEditMicrobiologyNew"))
        return std::make_unique<frmEditMicrobiologyNew>();
    if (name == QLatin1String("frmEditSemen"))
        return std::make_unique<frmEditSemen>();
    if (name == QLatin1String("frmEditHisto"))
        return std::make_unique<frmEditHisto>();
    if (name == QLatin1String("frmCopyTo"))
        return std::make_unique<frmCopyTo>();
    if (name == QLatin1String("frmPatHistoryNew"))
        return std::make_unique<frmPatHistoryNew>();
    return {};
}

// Each look-up of a typed text; true when it found something.
struct LookUp {
    const char* name;
    // The longest text that is still looked up; one character more must be answered without a
    // statement.
    int width;
    // Look-ups report a miss in different ways: an empty optional, Source::None, an empty text,
    // "?" or "GP". Each wrapper turns its own into false, so a single test can run them all.
    std::function<bool(const QString&)> found;
};

const QList<LookUp>& lookUps()
{
    // Built once and kept, so a reference to an entry stays good while a test uses it, and the
    // index in a data row means the same entry when the test runs.
    static const QList<LookUp> all{
        {"the chart", ChartWidth,
         [](const QString& t) {
             // Both a missing answer and one whose source is None count as not found.
             const auto p = FindPatientByChart(t, false);
             return p && p->source != FoundPatient::Source::None;
         }},
        {"the chart in the feed alone", ChartWidth, [](const QString& t) { return FindPatientByChart(t, true).has_value(); }},
        {"the chart's hospital", ChartWidth, [](const QString& t) { return !HospitalOfChart(t).isEmpty(); }},
        {"the chart's haematology condition", ChartWidth, [](const QString& t) { return !HaemConditionOf(t).isEmpty(); }},
        {"the A and E number", AandEWidth,
         [](const QString& t) { return FindPatientByAandE(t).source != FoundPatient::Source::None; }},
        {"the feed's chart for microbiology", ChartWidth,
         [](const QString& t) { return micro::FindFeedPatient(QStringLiteral("CHART"), t).has_value(); }},
        {"the feed's A and E number for microbiology", AandEWidth,
         [](const QString& t) { return micro::FindFeedPatient(QStringLiteral("AandE"), t).has_value(); }},
        {"the clinician's code", SourceWidth, [](const QString& t) { return ClinName(t) != QLatin1String("?"); }},
        {"a typed GP", SourceWidth,
         [](const QString& t) { return !QueryKnown(QStringLiteral("GP"), t, ExampleSiteName()).isEmpty(); }},
        {"a typed clinician", SourceWidth,
         [](const QString& t) { return !QueryKnown(QStringLiteral("Clin"), t, ExampleSiteName()).isEmpty(); }},
        {"a copy's ward", SourceWidth,
         [](const QString& t) { return !history::knownWard(t, ExampleSiteName()).isEmpty(); }},
        {"a microbiology sample's ward", SourceWidth,
         [](const QString& t) { return !micro::WardInUse(QString(), t).isEmpty(); }},
        {"a histology case's ward", SourceWidth,
         [](const QString& t) { return KnownWard(t, ExampleSiteName()) != QLatin1String("GP"); }},
        {"the patient search's name", history::SearchTextWidth,
         [](const QString& t) {
             history::SearchCriteria c;
             c.text = t;
             c.searchFor = history::SearchFor::Name;
             // A refused search counts as not found, just like one that ran and came back empty.
             // Only the statement count tells the two apart.
             const history::SearchOutcome out = history::RunSearch(c);
             return out.refusal.isEmpty() && !out.historic.isEmpty();
         }},
    };
    return all;
}

} // namespace tst_textwidths

using namespace tst_textwidths;

class TestTextWidths : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        apptest::openExampleSite(QStringLiteral("Managers"));
    }
    void cleanup()
    {
        // Runs after each data row, also when a check failed and returned early, so counting is
        // never left on for the next row.
        BoxHook::reset();
        db::countStatements(false);
    }

    // Typing or pasting past a box's width leaves the box holding its width.
    void aBoxTakesNoMoreThanItsLookUp_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("width");
        // The four entry screens use the same box names, so each gets the same six rows. With
        // three for frmCopyTo and one for frmPatHistoryNew that makes 28.
        for (const char* s : {"frmEditAll", "frmEditMicrobiologyNew", "frmEditSemen", "frmEditHisto"}) {
            const QString screen = QLatin1String(s);
            QTest::newRow(qPrintable(screen + QStringLiteral(" chart"))) << screen << "txtChart" << ChartWidth;
            QTest::newRow(qPrintable(screen + QStringLiteral(" A and E"))) << screen << "txtAandE" << AandEWidth;
            QTest::newRow(qPrintable(screen + QStringLiteral(" name"))) << screen << "txtName" << PatNameWidth;
            for (const char* b : {"cmbWard", "cmbClinician", "cmbGP"})
                QTest::newRow(qPrintable(screen + QLatin1Char(' ') + QLatin1String(b)))
                    << screen << QString::fromLatin1(b) << SourceWidth;
        }
        for (const char* b : {"cmbWard", "cmbClinician", "cmbGP"})
            QTest::newRow(qPrintable(QStringLiteral("frmCopyTo ") + QLatin1String(b)))
                << "frmCopyTo" << QString::fromLatin1(b) << SourceWidth;
        QTest::newRow("frmPatHistoryNew name") << "frmPatHistoryNew" << "txtName" << history::SearchTextWidth;
    }
    void aBoxTakesNoMoreThanItsLookUp()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        QFETCH(int, width);
        const std::unique_ptr<QWidget> w = makeScreen(screen);
        QVERIFY(w);
        QWidget* found = w->findChild<QWidget*>(box);
        QVERIFY2(found, qPrintable(box));
        auto* edit = qobject_cast<QLineEdit*>(found);
        // A combo box is no QLineEdit, so the cast above gave null and its inner edit is taken
        // instead. That is null too for a combo that is not editable, which the next check
        // reports.
        if (auto* combo = qobject_cast<QComboBox*>(found))
            edit = combo->lineEdit();
        QVERIFY2(edit, qPrintable(box + QStringLiteral(" takes no typing")));
        edit->clear();
        edit->insert(QString(width + 5, QLatin1Char('W'))); // as typed or pasted
        // Equality also catches a box that is too narrow, which could not take a value as wide as
        // its column.
        QCOMPARE(edit->text().size(), width);
    }

    // A text of the width is looked up; a longer one, up to forty thousand
    // characters, is answered "not found" without a statement.
    void aTooLongTextIsNotLookedUp_data()
    {
        QTest::addColumn<int>("lookUp");
        QTest::addColumn<int>("over");
        QTest::addColumn<bool>("asked");
        // Three rows for each of the 14 look-ups, 42 in all. The row at the exact width keeps the
        // other two honest: a look-up that never asked the server would fail it.
        for (int i = 0; i < lookUps().size(); ++i) {
            const QString name = QLatin1String(lookUps().at(i).name);
            QTest::newRow(qPrintable(name + QStringLiteral(" as wide as its column"))) << i << 0 << true;
            QTest::newRow(qPrintable(name + QStringLiteral(" one wider"))) << i << 1 << false;
            QTest::newRow(qPrintable(name + QStringLiteral(" of forty thousand characters"))) << i << 40000 << false;
        }
    }
    void aTooLongTextIsNotLookedUp()
    {
        QFETCH(int, lookUp);
        QFETCH(int, over);
        QFETCH(bool, asked);
        const LookUp& l = lookUps().at(lookUp);
        // A run of W's is expected to match nothing stored, so the answer is "not found" at every
        // length and only the asking differs.
        const QString typed = QString(l.width + over, QLatin1Char('W'));
        db::countStatements(true);
        // The count is compared with its value just before the call, so statements counted earlier
        // do not matter.
        const qint64 before = db::statementCount().statements;
        QVERIFY(!l.found(typed));
        // The comparison gives a bool that must equal asked: with over 0 the count has to rise,
        // with 1 or 40000 it has to stand still.
        QCOMPARE(db::statementCount().statements > before, asked);
    }
};

QV_TEST(TestTextWidths)
#include "tst_textwidths.moc"
