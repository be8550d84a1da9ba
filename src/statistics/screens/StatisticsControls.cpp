/*
 * Builds and serves the controls that the statistics screens have in common. A period starts in
 * two date pickers, set by hand or by applyPreset; periodAccepted checks it before a count, and
 * shownPeriod tells afterwards which period the figures belong to. During a count showProgress
 * moves the bar made by progressPanel, and fillGrid puts the finished rows on show. The group box
 * and the progress controls are made without a parent, so the calling screen has to place them in
 * its layout.
 */
#include "statistics/screens/StatisticsControls.h"
#include "frame/widgets/TypedDateBox.h"
#include "frame/core/Clock.h"
#include "frame/core/Format.h"
#include "frame/widgets/ControlUtils.h"
#include "frame/widgets/FlexGrid.h"
#include "frame/widgets/GridRoutines.h"
#include "frame/widgets/basBoxes.h"
#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

namespace qv::statistics {

QString PresetCaption(int index, bool yearToDateLower)
{
    static const char* const captions[7] = {"Last Week",         "Last Month",   "Last Full Month", "Last Quarter",
                                            "Last Full Quarter", "Year To Date", "Today"};
    if (index < 0 || index > 6)
        return {};
    if (index == 5 && yearToDateLower)
        return QStringLiteral("Year to Date");
    return QLatin1String(captions[index]);
}

QDateEdit* datePicker(const QString& name)
{
    auto* d = named(new TypedDateBox(Clock::now().date()), name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

void applyPreset(int index, QDateEdit* from, QDateEdit* to)
{
    const Period p = PresetPeriod(index, Clock::now().date());
    // An invalid start means the index has no preset period; both pickers then keep their days.
    if (!p.from.isValid())
        return;
    from->setDate(p.from);
    to->setDate(p.to);
}

Period periodOf(const QDateEdit* from, const QDateEdit* to)
{
    return {from->date(), to->date()};
}

Period shownPeriod(const Period& counted, const QDateEdit* from, const QDateEdit* to)
{
    return counted.from.isValid() ? counted : periodOf(from, to);
}

bool periodAccepted(const QDateEdit* from, const QDateEdit* to)
{
    const QString refusal = PeriodRefusal(periodOf(from, to), Clock::now().date());
    if (refusal.isEmpty())
        return true;
    iMsg(refusal, vbInformation);
    return false;
}

void fillGrid(FlexGrid* g, const QList<QStringList>& rows)
{
    // The heading takes one row: 5 rows make a grid of 6, and none still makes 2, the second left
    // blank by the loop below.
    g->setRows(rows.isEmpty() ? 2 : int(rows.size()) + 1);
    for (int c = 0; c < g->cols(); ++c)
        g->setTextMatrix(1, c, QString());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < g->cols() && c < rows[r].size(); ++c)
            g->setTextMatrix(r + 1, c, rows[r][c]);
    // A source's name ("Dr Example Physician") is not cut beside empty grid space.
    WidenCutColumns(g);
}

void showProgress(QProgressBar* bar, QLabel* label, int value, int maximum)
{
    bar->setMaximum(maximum);
    bar->setValue(std::min(value, maximum));
    // The whole-number division cuts: 1 of 3 shows 33 %. The lower limit of 1 avoids a division by
    // zero when there is nothing to fetch.
    label->setText(QStringLiteral("Fetching results ... (") + QString::number(value * 100 / std::max(maximum, 1)) +
                   QStringLiteral(" %)"));
    // Lets the bar repaint while the caller's loop keeps the event loop waiting. Clicks and keys
    // are held back until later, so that no second count can start inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString printDate(const QDate& d)
{
    return Format(d, QStringLiteral("dd/mmm/yyyy"));
}

WaitPointer::WaitPointer()
{
    // Qt stacks override cursors, so these objects may nest; each one takes off just the cursor it
    // put on, also when an exception ends the scope.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitPointer::~WaitPointer()
{
    QApplication::restoreOverrideCursor();
}

QGroupBox* sourceKinds(QRadioButton* (&o)[3], const char* const (&captions)[3], Qt::Orientation along,
                       QWidget* screen, const std::function<void()>& chosen)
{
    auto* kinds = new QGroupBox;
    auto* kl = new QBoxLayout(along == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, kinds);
    for (int i = 0; i < 3; ++i) {
        o[i] = named(new QRadioButton(QLatin1String(captions[i])), QStringLiteral("o_%1").arg(i));
        kl->addWidget(o[i]);
        // With the screen as context the connection ends when the screen is destroyed. The signal
        // comes from a user's click, so checking the first button below does not run the callback.
        QObject::connect(o[i], &QRadioButton::clicked, screen, chosen);
    }
    o[0]->setChecked(true);
    return kinds;
}

void progressPanel(QFrame*& frame, QProgressBar*& bar, QLabel*& label, QLabel*& excelInfo)
{
    frame = named(new QFrame, QStringLiteral("fraProgress"));
    bar = named(new QProgressBar, QStringLiteral("pbProgress"));
    label = named(new QLabel(QStringLiteral("Fetching results ...")), QStringLiteral("lblProgress"));
    auto* row = new QHBoxLayout(frame);
    row->addWidget(label);
    row->addWidget(bar, 1);
    frame->hide();
    excelInfo = named(new QLabel(QStringLiteral("Exporting...")), QStringLiteral("lblExcelInfo"));
    excelInfo->hide();
}

} // namespace qv::statistics
