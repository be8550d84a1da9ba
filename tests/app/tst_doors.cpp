// The doors between areas: every opener of every table is filled once the
// screens are registered, and the microbiology screen's list menus and the
// histology screen's search, copy and report buttons open their screens with
// what those screens are to show.
#include "app/ScreenTable.h"
#include "db/Sql.h"
#include "definitions/screens/frmListsGeneric.h"
#include "frame/core/CaseNumbers.h"
#include "frame/core/Doors.h"
#include "frame/core/ExampleData.h"
#include "frame/core/Globals.h"
#include "frame/core/Installation.h"
#include "frame/core/basOptions.h"
#include "frame/widgets/BoxHook.h"
#include "frame/widgets/Screen.h"
#include "histology/screens/frmEditHisto.h"
#include "history/screens/frmCopyTo.h"
#include "history/screens/frmPatHistoryNew.h"
#include "history/screens/frmRFT.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "microbatch/screens/frmMicroLists.h"
#include "shell/ScreenRegistry.h"
#include "support/TestSupport.h"
#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

using namespace qv;

namespace tst_doors {

// The tables of openers, and the two screens that keep a door of their own.
// Each door enters itself in RegisteredDoors() when the program starts
// (frame/core/Doors.h), so the doors the program holds are the source this
// list is checked against: a new table fails the test until it is named here,
// and a table named here that holds no door any more fails too. The layout
// test refuses a member of a table that is not a door, so none slips past.
const QStringList DoorTables{
    QStringLiteral("AllergySideScreens"),   QStringLiteral("ChemistrySideScreens"),
    QStringLiteral("EntrySideScreens"),     QStringLiteral("HistologySideScreens"),
    QStringLiteral("MicroBatchSideScreens"), QStringLiteral("MicroReportSideScreens"),
    QStringLiteral("MicroSideScreens"),     QStringLiteral("OutstandingSideScreens"),
    QStringLiteral("ReviewDoors"),          QStringLiteral("SearchDoors"),
    QStringLiteral("SemenSideScreens"),     QStringLiteral("ViewerDoors"),
    QStringLiteral("UrineSection"),         QStringLiteral("frmEditMicroExternals"),
};

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Presses a button or picks a menu item, as the user would; false when it
// cannot be used.
bool press(QObject* control)
{
    if (auto* item = qobject_cast<QAction*>(control)) {
        if (!item->isEnabled())
            return false;
        item->trigger();
        return true;
    }
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// The widget a control sits on (a menu item: the button its menu drops from).
QWidget* placeOf(QObject* control)
{
    QObject* o = control;
    while (o && (!o->isWidgetType() || qobject_cast<QMenu*>(o)))
        o = o->parent();
    return qobject_cast<QWidget*>(o);
}

// Brings the tab that holds the widget to the front.
void showTabOf(QTabWidget* tabs, QWidget* w)
{
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(w))
            tabs->setCurrentIndex(i);
}

class TestDoors : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qvtest::clean();
        clearScreenOpeners();
        RegisterScreens();
    }
    void cleanup() { BoxHook::reset(); }
    void cleanupTestCase() { clearScreenOpeners(); }

    void everyDoorOfEveryTableIsFilled()
    {
        QSet<QString> tables;
        QStringList unfilled;
        for (const DoorEntry& d : RegisteredDoors()) {
            tables.insert(QString::fromStdString(d.table()));
            if (!d.filled())
                unfilled.append(QString::fromStdString(d.name));
        }
        QCOMPARE(sorted(tables.values()), sorted(DoorTables));
        QVERIFY2(unfilled.isEmpty(), qPrintable(QStringLiteral("never filled: ") + unfilled.join(QStringLiteral(", "))));
    }

    // The list menus of the microbiology screen open the reference lists; the
    // code-list screen comes up on the list the item names.
    void microbiologyListMenusOpenTheirLists_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("shows");
        QTest::newRow("Lists > Messages: the confirm-change options") << "mnuListsMessages" << "frmConfirmMessages" << "";
        QTest::newRow("identification Lists > Gram Stains: the Gram stain list")
            << "mnuListsIdentificationSub_0" << "frmMicroLists" << "optList_3";
        QTest::newRow("identification Lists > Wet Prep: the wet prep list")
            << "mnuListsIdentificationSub_1" << "frmMicroLists" << "optList_4";
        QTest::newRow("C && S > Microbiology Sites") << "mnuCandSSub_0" << "frmMicroSites" << "";
        QTest::newRow("C && S > Organism Groups: the generic list of type OR")
            << "mnuCandSSub_1" << "frmListsGeneric" << "OR";
        QTest::newRow("C && S > Organisms") << "mnuCandSSub_2" << "frmOrganisms" << "";
        QTest::newRow("C && S > Antibiotics") << "mnuCandSSub_3" << "frmNewAntibiotics" << "";
        QTest::newRow("C && S > Antibiotic Panels") << "mnuCandSSub_4" << "frmAntibioticLists" << "";
        QTest::newRow("C && S > Micro Setup: the tab set-up of the sites") << "mnuCandSSub_5" << "frmMicroSetUp" << "";
    }
    void microbiologyListMenusOpenTheirLists()
    {
        QFETCH(QString, control);
        loadExampleData(db::Cnxn(0));
        loadExampleSamples(db::Cnxn(0));
        LoadOptions();
        qvtest::logOnTester(QStringLiteral("Users"));
        frmEditMicrobiologyNew f;
        f.show();
        f.activate();
        // The example's urine culture: its site shows the identification and culture tabs.
        f.txtSampleID->setText(QStringLiteral("1"));
        f.txtSampleID_LostFocus();
        QObject* c = f.findChild<QObject*>(control);
        QVERIFY2(c, qPrintable(control));
        showTabOf(f.SSTab1, placeOf(c));
        QVERIFY(placeOf(c)->isVisible());

        QString opened = QStringLiteral("nothing");
        QString shows;
        BoxHook::pushAction([&](QDialog& d) {
            opened = d.objectName();
            if (auto* lists = qobject_cast<frmMicroLists*>(&d)) {
                for (QRadioButton* o : lists->optList)
                    if (o->isChecked())
                        shows = o->objectName();
            } else if (auto* generic = qobject_cast<GenericListScreen*>(&d)) {
                shows = generic->ListType;
            }
            static_cast<Screen&>(d).unload();
        });
        QVERIFY2(press(c), qPrintable(control + QStringLiteral(" cannot be used")));
        QTEST(opened, "screen");
        QTEST(shows, "shows");
    }

    // The histology and cytology screen's doors: the patient search over
    // earlier samples, the copy recipients and the stored reports, each on
    // the case shown ("%H" and "%C": the case's stored histology and cytology
    // numbers; "%name", "%dob": the patient's boxes on the screen).
    void caseScreenDoorsOpenTheirScreens_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("shows");
        QTest::newRow("Search by the name: the search for earlier samples of that name")
            << "bsearch" << "H" << "frmPatHistoryNew" << "Historic, Name, %name";
        QTest::newRow("Search by the date of birth") << "bDoB" << "H" << "frmPatHistoryNew" << "Historic, D.o.B., %dob";
        QTest::newRow("cc: the copy recipients of the case, with its ward and clinician")
            << "cmdCopyTo" << "H" << "frmCopyTo" << "%H, Example Ward B Dr Example Surgeon";
        QTest::newRow("View Reports of a histology case: department P") << "cmdViewHistoRep" << "H" << "frmRFT" << "%H, P";
        QTest::newRow("View Reports of a cytology case: department Y") << "cmdViewMicroRep" << "C" << "frmRFT" << "%C, Y";
    }
    void caseScreenDoorsOpenTheirScreens()
    {
        QFETCH(QString, control);
        QFETCH(QString, letter);
        QFETCH(QString, shows);
        loadExampleData(db::Cnxn(0));
        loadExampleSamples(db::Cnxn(0));
        QVERIFY(WriteInstallationEntries(InstallationFile(), ExampleInstallationEntries()));
        HospName = {ExampleSiteName(), QString(), QString()};
        LoadOptions();
        RTFView.setAll(true);
        qvtest::logOnTester(QStringLiteral("Users"));
        frmEditHisto f;
        f.txtYear->setText(QString::number(QDate::currentDate().year()));
        f.show();
        f.activate();
        if (letter == QLatin1String("C"))
            f.lblDisp_Click();
        // Case 1 of this year: the example's histology case (Brian) or cytology case (Anne).
        f.txtSampleID->setText(QStringLiteral("1"));
        f.txtSampleID_LostFocus();
        QVERIFY(!f.txtName->text().isEmpty());
        auto* c = f.findChild<QAbstractButton*>(control);
        QVERIFY2(c, qPrintable(control));
        showTabOf(f.ssTab1, c);
        QVERIFY(c->isVisible());

        const qint64 yearPart = SwappedYearValue(QString::number(QDate::currentDate().year())) * 1000;
        shows.replace(QLatin1String("%H"), QString::number(HISTOOFFSET() + yearPart + 1))
            .replace(QLatin1String("%C"), QString::number(CYTOOFFSET() + yearPart + 1))
            .replace(QLatin1String("%name"), f.txtName->text().trimmed())
            .replace(QLatin1String("%dob"), f.txtDoB->text().trimmed());
        QString opened = QStringLiteral("nothing");
        QStringList seen;
        BoxHook::pushAction([&](QDialog& d) {
            opened = d.objectName();
            if (auto* search = qobject_cast<frmPatHistoryNew*>(&d)) {
                seen << (search->oHD[1]->isChecked() ? QStringLiteral("Historic") : QStringLiteral("Download"));
                for (QRadioButton* o : search->oFor)
                    if (o->isChecked())
                        seen << o->text().remove(QLatin1Char('&'));
                seen << search->txtName->text();
                // It copies back into this screen, which is not validated.
                QVERIFY(search->FromEdit);
                QCOMPARE(search->EditScreen, static_cast<PatientLookupScreen*>(&f));
                QVERIFY(search->bcopy->isEnabled());
            } else if (auto* copies = qobject_cast<frmCopyTo*>(&d)) {
                seen << copies->lblSampleID->text() << copies->lblOriginal->text();
                QCOMPARE(QString::number(copies->sample()), copies->lblSampleID->text());
                QCOMPARE(copies->EditScreen, static_cast<QWidget*>(&f));
            } else if (auto* reports = qobject_cast<frmRFT*>(&d)) {
                seen << QString::number(reports->SampleID) << reports->Dept;
            }
            static_cast<Screen&>(d).unload();
        });
        QVERIFY2(press(c), qPrintable(control + QStringLiteral(" cannot be used")));
        QTEST(opened, "screen");
        QCOMPARE(seen.join(QStringLiteral(", ")), shows);
    }

    // The search takes the screen's own validation: a case whose demographics
    // are validated cannot have earlier details copied over them, whatever the
    // screen that searched before it allowed.
    void searchFromAValidatedCaseOffersNoCopy()
    {
        loadExampleData(db::Cnxn(0));
        loadExampleSamples(db::Cnxn(0));
        LoadOptions();
        DEMOVAL.setAll(true);
        qvtest::logOnTester(QStringLiteral("Users"));
        const qint64 stored = HISTOOFFSET() + SwappedYearValue(QString::number(QDate::currentDate().year())) * 1000 + 1;
        db::exec(0, QStringLiteral("UPDATE Demographics SET Valid = 1 WHERE SampleID = ?"), {stored});
        frmEditHisto f;
        f.txtYear->setText(QString::number(QDate::currentDate().year()));
        f.show();
        f.activate();
        f.txtSampleID->setText(QStringLiteral("1"));
        f.txtSampleID_LostFocus();
        QVERIFY(f.demographicsValidated());
        bool copyOffered = true;
        BoxHook::pushAction([&](QDialog& d) {
            copyOffered = static_cast<frmPatHistoryNew&>(d).bcopy->isEnabled();
            static_cast<Screen&>(d).unload();
        });
        QVERIFY(press(f.bsearch));
        QVERIFY(!copyOffered);
    }
};

} // namespace tst_doors

using tst_doors::TestDoors;
QV_TEST(TestDoors)
#include "tst_doors.moc"
