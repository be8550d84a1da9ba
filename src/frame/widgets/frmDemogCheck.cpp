/*
 * Finds out which kind of number a typed id is, and asks the user only when the look-up gives more
 * than one row. CheckDemographics returns an empty text for no row, decides a single row by itself
 * and otherwise opens the window through ChooseDemographics. A button of the window stores its
 * answer in m_IDType and hides the window; ChooseDemographics reads the answer once showModal has
 * returned, and then unloads the window.
 */
#include "frame/widgets/frmDemogCheck.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/basLibrary.h"
#include "frame/widgets/basLibraryScreen.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

frmDemogCheck::frmDemogCheck(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmDemogCheck"));
    setWindowTitle(QStringLiteral("Quorvane 6 - Demographic Conflict"));
    auto* frames = new QHBoxLayout;
    // Slot 0 is a filler, so that the indexes 1 and 2 fit the member arrays. The doubled ampersand
    // shows as one, since a group box takes a single one as the mark of a shortcut key.
    const QString titles[3] = {QString(), QStringLiteral("Chart"), QStringLiteral("A && E")};
    for (int n = 1; n <= 2; ++n) {
        Frame1[n] = new QGroupBox(titles[n], this);
        Frame1[n]->setObjectName(QStringLiteral("Frame1_%1").arg(n));
        auto* grid = new QGridLayout(Frame1[n]);
        const char* captions[] = {"Name", "Address", "D.o.B."};
        // Pointers to the members themselves, so that the loop over the rows can store each new
        // label in lName, lAddress or lDoB.
        QLabel** values[] = {&lName[n], &lAddress[n], &lDoB[n]};
        const char* names[] = {"lName", "lAddress", "lDoB"};
        for (int row = 0; row < 3; ++row) {
            grid->addWidget(new QLabel(QLatin1String(captions[row]), Frame1[n]), row, 0);
            QLabel* v = new QLabel(Frame1[n]);
            v->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(names[row])).arg(n));
            v->setMinimumWidth(220);
            v->setWordWrap(true);
            v->setFrameShape(QFrame::Panel);
            v->setFrameShadow(QFrame::Sunken);
            grid->addWidget(v, row, 1);
            *values[row] = v;
        }
        bSelect[n] = new QPushButton(QStringLiteral("Select"), Frame1[n]);
        bSelect[n]->setObjectName(QStringLiteral("bSelect_%1").arg(n));
        // Without auto-default, the button does not become the one that Return presses in a
        // dialog.
        bSelect[n]->setAutoDefault(false);
        // Hidden until ChooseDemographics knows whether this side has a match to select.
        bSelect[n]->setVisible(false);
        grid->addWidget(bSelect[n], 3, 1, Qt::AlignRight);
        frames->addWidget(Frame1[n]);
    }
    bNone = new QPushButton(QStringLiteral("Select None"), this);
    bNone->setObjectName(QStringLiteral("bNone"));
    bNone->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bNone);
    auto* main = new QVBoxLayout(this);
    main->addLayout(frames);
    main->addLayout(buttons);

    connect(bSelect[1], &QPushButton::clicked, this, [this] {
        trap(QStringLiteral("frmDemogCheck"), QStringLiteral("bSelect_Click"), [&] {
            m_IDType = QStringLiteral("CHART");
            hideScreen();
        });
    });
    connect(bSelect[2], &QPushButton::clicked, this, [this] {
        trap(QStringLiteral("frmDemogCheck"), QStringLiteral("bSelect_Click"), [&] {
            m_IDType = QStringLiteral("AandE");
            hideScreen();
        });
    });
    connect(bNone, &QPushButton::clicked, this, [this] {
        trap(QStringLiteral("frmDemogCheck"), QStringLiteral("bNone_Click"), [&] {
            m_IDType.clear();
            hideScreen();
        });
    });
}

// The buttons hide the window before it is unloaded, so a choice made with them passes through
// here unchanged.
void frmDemogCheck::Form_Unload()
{
    // Closed by the user while on view: no choice.
    if (isVisible())
        m_IDType.clear();
}

QString ChooseDemographics(const DemogMatch& chart, const DemogMatch& aandE)
{
    frmDemogCheck f;
    const DemogMatch* matches[3] = {nullptr, &chart, &aandE};
    for (int n = 1; n <= 2; ++n) {
        // A side without a match keeps its panel, with empty labels and no button. When both rows
        // are of the same kind, only that kind can be selected.
        f.bSelect[n]->setVisible(matches[n]->matched);
        if (!matches[n]->matched)
            continue;
        f.lName[n]->setText(matches[n]->name);
        f.lAddress[n]->setText(matches[n]->address);
        f.lDoB[n]->setText(matches[n]->dob);
    }
    f.showModal();
    // Taken before unload, so that nothing done while unloading can alter the result.
    const QString chosen = f.IDType();
    f.unload();
    return chosen;
}

QString CheckDemographics(const QString& id)
{
    QString column;
    trap(QStringLiteral("basShared"), QStringLiteral("CheckDemographics"), [&] {
        if (id.isEmpty())
            return;
        const DemogMatches m = FindDemographicMatches(id);
        if (m.rows == 0)
            return;
        if (m.rows == 1) {
            // A single row that is not the chart number's is taken to be the casualty number's.
            column = m.chart.matched ? QStringLiteral("CHART") : QStringLiteral("AandE");
            return;
        }
        column = ChooseDemographics(m.chart, m.aandE);
    });
    return column;
}

} // namespace qv

#include "moc_frmDemogCheck.cpp"
