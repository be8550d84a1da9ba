// The blood-culture tab (12) of the microbiology sample screen: the bottle
// readings of the instrument, their validity, the identification order of a
// bottle, and the blood-culture screens opened from it.
#include "frame/core/Globals.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Format.h"
#include "frame/widgets/FailedWrite.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/basBoxes.h"
#include "micro/BloodCulture.h"
#include "frame/widgets/LeaveGuard.h"
#include "micro/LockStatus.h"
#include "micro/PrintValidLog.h"
#include "micro/MicroSample.h"
#include "micro/screens/MicroSection.h"
#include "micro/screens/frmEditBloodCulture.h"
#include "micro/screens/frmEditIdentification.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace qv {

using namespace micro;

namespace MicroBloodCultureTabFile {

// The one column that answers a click. It is the index of "Valid" in the headers of resetGrid, so
// moving that column means changing this number too.
constexpr int ValidCol = 5;

// The widgets are made on the first call of page(). After that load() fills m_readings and the
// grid side by side, and both click handlers go back from a grid row or a button number to the
// reading in m_readings. The list and the grid must therefore keep the same order. Marking a
// bottle and ordering it are stored at once, each by its own handler.
class BloodCultureSection : public MicroSection {
public:
    explicit BloodCultureSection(frmEditMicrobiologyNew& screen) : MicroSection(screen, TabBloodCulture) {}

    QWidget* page() override
    {
        // The grid, frame and buttons are null until build() has run, which is why the other
        // overrides call page() before they touch them.
        if (!m_page)
            build();
        return m_page;
    }

    void clear() override
    {
        page();
        resetGrid();
    }

    // LoadBloodCulture.
    bool load() override
    {
        page();
        // Stays false when the read fails inside the trap or no number is typed, so true means
        // that at least one reading was listed.
        bool listed = false;
        trap(MicroScreenModule, QStringLiteral("LoadBloodCulture"), [&] {
            // All three buttons are hidden first, because the loop below handles just those with a
            // reading. Without this, a sample with one bottle would keep the second and third
            // button of the sample before it.
            for (QPushButton* b : cmdVitek) {
                b->setEnabled(false);
                b->setVisible(false);
            }
            resetGrid();
            m_readings.clear();
            m_lockRead = false;
            const qint64 typed = f.typedNumber();
            if (typed == 0)
                return;
            // Two numbers are in use: the readings and the lock are looked up by the stored sample
            // number, the request by the number as typed, and the order state takes both.
            const qint64 stored = f.shownSample();
            m_readings = LoadBottleReadings(stored);
            const auto& readings = m_readings;
            // At least one row is kept under the headings, which gives the "No info available"
            // text a place when there are no readings.
            gBC->setRows(1 + std::max<qsizetype>(1, readings.size()));
            for (int k = 0; k < readings.size(); ++k) {
                const BottleReading& b = readings[k];
                const int r = k + 1;
                gBC->setTextMatrix(r, 0, b.runDateTime.isValid() ? Format(b.runDateTime, QStringLiteral("dd/mm/yy hh:nn"))
                                                                 : QString());
                gBC->setTextMatrix(r, 1, b.bottleNumber);
                gBC->setTextMatrix(r, 2, b.typeOfTest);
                gBC->setTextMatrix(r, 3, BottleResultText(b.result));
                gBC->setTextMatrix(r, 4, b.ttd);
                gBC->setCellPicture(r, ValidCol, b.valid ? GridPicture::Tick : GridPicture::Cross);
                gBC->setRowHeight(r, 600);
                // There are three order buttons, so a fourth or later reading is listed without
                // one.
                if (k < 3) {
                    QPushButton* v = cmdVitek[size_t(k)];
                    // With -1 the button offers an order, but just for a bottle whose result is
                    // "+"; for another result it stays hidden. The other values turn the button
                    // into a disabled status text: 0 requested, 1 ordered, anything else resulted.
                    switch (IsVitekOrdered(typed, stored, BottleLetter(b.typeOfTest))) {
                    case -1:
                        v->setVisible(b.result == QLatin1String("+"));
                        v->setEnabled(b.result == QLatin1String("+"));
                        v->setText(QStringLiteral("Order on Vitek"));
                        break;
                    case 0: setOrderState(v, QStringLiteral("Requested")); break;
                    case 1: setOrderState(v, QStringLiteral("Ordered on Vitek")); break;
                    default: setOrderState(v, QStringLiteral("Resulted")); break;
                    }
                }
            }
            // Told only when a blood culture was requested for the number; otherwise the row under
            // the headings stays blank. The loop fills the five text columns and leaves out the
            // Valid column, which holds pictures.
            if (readings.isEmpty() && BloodCultureRequested(typed))
                for (int c = 0; c < 5; ++c)
                    gBC->setTextMatrix(1, c, QStringLiteral("No info available"));
            listed = !readings.isEmpty();
            // The lock state is remembered as well as shown: gBC_Click hands it on with its
            // change, so that a lock taken since this read can be told from one that was already
            // there.
            m_lockRead = IsSectionLocked(stored, TabBloodCulture);
            fraBC->setEnabled(!m_lockRead);
        });
        return listed;
    }

    void setEntryEnabled(bool enabled) override
    {
        page();
        fraBC->setEnabled(enabled);
    }

    FlexGrid* gBC = nullptr;
    QWidget* fraBC = nullptr;
    std::array<QPushButton*, 3> cmdVitek{};
    QPushButton* cmdBloodCulture0 = nullptr;

private:
    // A disabled button serves as the status display, so an order that exists cannot be placed
    // again from it.
    static void setOrderState(QPushButton* b, const QString& caption)
    {
        b->setVisible(true);
        b->setEnabled(false);
        b->setText(caption);
    }

    // Headings and widths are set again after each clear. The two arrays are read with the same
    // index, so a new column needs an entry in both, a higher loop bound and a higher setCols in
    // build().
    void resetGrid()
    {
        gBC->setRows(2);
        gBC->clear();
        static const char* const headers[] = {"Run Date/Time", "Bottle Number", "Type of Test",
                                              "Result",        "Hours to Detection", "Valid"};
        static const int widths[] = {1500, 1500, 1200, 3200, 1900, 700};
        for (int c = 0; c < 6; ++c) {
            gBC->setTextMatrix(0, c, QLatin1String(headers[c]));
            gBC->setColWidth(c, widths[c]);
            gBC->setColAlignment(c, Qt::AlignHCenter | Qt::AlignVCenter);
        }
    }

    void build()
    {
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("fraSection_%1").arg(tab()));
        auto* v = new QVBoxLayout(m_page);
        fraBC = new QWidget;
        fraBC->setObjectName(QStringLiteral("fraBC"));
        v->addWidget(fraBC, 1);
        auto* h = new QHBoxLayout(fraBC);
        gBC = new FlexGrid;
        gBC->setObjectName(QStringLiteral("gBC"));
        gBC->setFixedCols(0);
        // The six columns must exist before resetGrid writes headings and widths into them.
        gBC->setCols(6);
        resetGrid();
        h->addWidget(gBC, 1);
        auto* side = new QVBoxLayout;
        h->addLayout(side);
        for (int i = 0; i < 3; ++i) {
            cmdVitek[size_t(i)] = new QPushButton(QStringLiteral("Order on Vitek"));
            cmdVitek[size_t(i)]->setObjectName(QStringLiteral("cmdVitek_%1").arg(i));
            cmdVitek[size_t(i)]->setVisible(false);
            side->addWidget(cmdVitek[size_t(i)]);
            // The page is the context object of the connections, so they end when it is destroyed.
            QObject::connect(cmdVitek[size_t(i)], &QPushButton::clicked, m_page, [this, i] { cmdVitek_Click(i); });
        }
        side->addStretch();
        auto* status = new QLabel(QStringLiteral("Status"));
        status->setObjectName(QStringLiteral("lblBcStatus"));
        side->addWidget(status);
        cmdBloodCulture0 = new QPushButton(QStringLiteral("Culture and Sensitivities"));
        cmdBloodCulture0->setObjectName(QStringLiteral("cmdBloodCulture_0"));
        side->addWidget(cmdBloodCulture0);
        QObject::connect(cmdBloodCulture0, &QPushButton::clicked, m_page, [this] { openCulture(); });
        // This button belongs to the main screen and may already sit in a layout there. It is
        // taken out of that one first, since a widget can be managed by one layout at a time.
        if (QWidget* holder = f.cmdBloodCulture_1->parentWidget(); holder && holder->layout())
            holder->layout()->removeWidget(f.cmdBloodCulture_1);
        side->addWidget(f.cmdBloodCulture_1);
        QObject::connect(f.cmdBloodCulture_1, &QPushButton::clicked, m_page, [this] { openIdentification(); });
        QObject::connect(gBC, &FlexGrid::clicked, m_page, [this] {
            trap(MicroScreenModule, QStringLiteral("gBC_Click"), [&] { gBC_Click(gBC->mouseRow(), gBC->mouseCol()); });
        });
        // The lock button and the printed mark go below fraBC, not into it, so they are not greyed
        // when a locked section disables that frame.
        auto* marks = new QHBoxLayout;
        if (QPushButton* lock = f.cmdLock[size_t(tab())])
            marks->addWidget(lock);
        if (QLabel* printed = f.lblPrinted[size_t(tab())])
            marks->addWidget(printed);
        marks->addStretch();
        v->addLayout(marks);
    }

    // The bottle of the row shown turns valid when it was shown not valid,
    // and back; every reading of the bottle shows the new state. Only the
    // readings shown are marked: not over a lock of the section taken at
    // another workstation since they were shown, and not when the
    // instrument added or changed a reading of the bottle since (told, the
    // tab read again).
    void gBC_Click(int row, int col)
    {
        // Row 0 holds the headings, and a row beyond the readings is the filler row of an empty
        // list; neither stands for a bottle.
        if (row < 1 || col != ValidCol || row > m_readings.size())
            return;
        const QString bottle = m_readings[row - 1].bottleNumber;
        // The clicked row decides the new state for the whole bottle. If bottle A1 has two
        // readings and the clicked one shows a cross, both end with a tick, whatever the other
        // showed.
        const bool valid = !m_readings[row - 1].valid;
        QList<BottleReading> shown;
        for (const BottleReading& b : m_readings)
            if (b.bottleNumber.compare(bottle, Qt::CaseInsensitive) == 0)
                shown << b;
        const qint64 stored = f.shownSample();
        const SectionAsRead asRead{stored, TabBloodCulture, QString(), false, m_lockRead};
        // There are two ways to fail: changeOrTell returns false when the store is refused or
        // breaks, while asShown turns false when the store ran but the bottle no longer matched
        // the readings passed in.
        bool asShown = true;
        // A failure other than a refusal is told too: the mark shows what is stored.
        if (!changeOrTell(
                MicroScreenModule, QStringLiteral("gBC_Click"),
                QStringLiteral("Mark bottle %1 %2").arg(bottle.trimmed(), valid ? QStringLiteral("valid")
                                                                                 : QStringLiteral("not valid")),
                QStringLiteral("blood culture"), f.txtSampleID->text(),
                [&] {
                    StoreSectionResults(asRead, [&] { asShown = SetBottleValid(stored, bottle, valid, shown); });
                },
                [this] { load(); }, {f.sectionLocksRecord()}))
            return;
        if (!asShown) {
            iMsg(BottleChangedText(f.txtSampleID->text(), bottle.trimmed()), vbExclamation);
            load();
            return;
        }
        // The stored change is repeated in m_readings and in the pictures, so the next click
        // starts from the new state without another read.
        for (int k = 0; k < m_readings.size(); ++k)
            if (m_readings[k].bottleNumber.compare(bottle, Qt::CaseInsensitive) == 0) {
                m_readings[k].valid = valid;
                gBC->setCellPicture(k + 1, ValidCol, valid ? GridPicture::Tick : GridPicture::Cross);
            }
    }

    void cmdVitek_Click(int i)
    {
        trap(MicroScreenModule, QStringLiteral("cmdVitek_Click"), [&] {
            if (f.txtName->text().isEmpty() || f.txtDoB->text().isEmpty()) {
                iMsg(QStringLiteral("Patient name and date of birth must be provided before ordering to vitek"),
                     vbInformation, QStringLiteral("Quorvane"));
                return;
            }
            // Button i stands for reading i, so a button without a reading has nothing to order.
            if (i >= m_readings.size())
                return;
            // The order is placed by the letter of the bottle type; a type that gives no letter
            // cannot be ordered.
            const QString letter = BottleLetter(m_readings[i].typeOfTest);
            if (letter.isEmpty())
                return;
            f.GetSampleIDWithOffset();
            if (f.SampleIDWithOffset == 0)
                return;
            // Shown as requested only once the order is stored.
            if (!writeOrTell(MicroScreenModule, QStringLiteral("cmdVitek_Click"), cmdVitek[size_t(i)]->text(),
                             [&] { OrderBottle(f.typedNumber(), letter); }))
                return;
            // Bottles of one type share the order: each of their buttons says so.
            for (int k = 0; k < std::min<qsizetype>(3, m_readings.size()); ++k)
                if (k == i || BottleLetter(m_readings[k].typeOfTest) == letter)
                    setOrderState(cmdVitek[size_t(k)], QStringLiteral("Requested"));
        });
    }

    // Copies what the main screen shows now into the header of the side screens. The values are
    // matched by position, so their order must follow the members of BloodCultureHeader.
    BloodCultureHeader header()
    {
        f.GetSampleIDWithOffset();
        return {f.txtSampleID->text(), f.txtName->text(), f.txtChart->text(), f.txtAandE->text(),
                f.cmbClinician->currentText(), f.txtDoB->text(), f.txtAge->text(), f.txtSex->text(),
                f.cmbWard->currentText(), f.cmbGP->currentText(), f.currentAntibioticsLine()};
    }

    void openCulture()
    {
        // The instance is shared and may have been opened for another sample, so the header is set
        // before each showing. showModal returns when the screen is closed, and the main screen
        // then takes over what was written there.
        auto& s = Screen::instance<frmEditBloodCulture>();
        s.setHeader(header());
        s.SampleScreen = &f;
        s.showModal();
        f.takeSideScreenWrites();
    }

    void openIdentification()
    {
        auto& s = Screen::instance<frmEditIdentification>();
        s.setHeader(header());
        s.showModal();
        f.takeSideScreenWrites();
    }

    QWidget* m_page = nullptr;
    // The readings listed, row k + 1 showing reading k, and whether the
    // section was locked when they were read.
    QList<BottleReading> m_readings;
    bool m_lockRead = false;
};

} // namespace MicroBloodCultureTabFile

std::unique_ptr<MicroSection> CreateBloodCultureSection(frmEditMicrobiologyNew& screen)
{
    // Creating the section also installs the hook through which the main screen's save places the
    // request. The lambda captures nothing and gets its screen as an argument, so it does not
    // depend on this section's lifetime.
    MicroScreenHooks::bloodCultureRequest = [](frmEditMicrobiologyNew& f) {
        // Inside the details' save: a failure rolls the order back with them.
        f.GetSampleIDWithOffset();
        if (f.SampleIDWithOffset != 0)
            SaveBloodCultureRequest(f.typedNumber(), UserName);
    };
    return std::make_unique<MicroBloodCultureTabFile::BloodCultureSection>(screen);
}

} // namespace qv
