#pragma once
// The ways a user's keys (and the wheel) reach a recent-case list, for the
// case screens' tests: none of them may choose a case.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>

namespace recentroads {

inline QStringList roads()
{
    return {QStringLiteral("the down arrow"), QStringLiteral("a digit"), QStringLiteral("End"),
            QStringLiteral("Alt+Down and Enter"), QStringLiteral("the open entries: down and Enter"),
            QStringLiteral("the wheel")};
}

// The rows of a test's data, one a road, in the column "road".
inline void addRoadRows()
{
    QTest::addColumn<QString>("road");
    for (const QString& r : roads())
        QTest::newRow(qPrintable(r)) << r;
}

inline void press(QComboBox* list, const QString& road)
{
    list->setFocus();
    if (road == QLatin1String("the down arrow")) {
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
    } else if (road == QLatin1String("a digit")) {
        QTest::keyClicks(list, "24");
    } else if (road == QLatin1String("End")) {
        QTest::keyClick(list, Qt::Key_End);
    } else if (road == QLatin1String("Alt+Down and Enter")) {
        QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(list, Qt::Key_Return);
    } else if (road == QLatin1String("the open entries: down and Enter")) {
        list->showPopup();
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        list->hidePopup();
    } else if (road == QLatin1String("the wheel")) {
        const QPointF at(list->width() / 2.0, list->height() / 2.0);
        QWheelEvent down(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &down);
    }
}

} // namespace recentroads
