#include "histology/screens/RecentList.h"
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

namespace qv {

namespace {

namespace recentlist {

class KeysSwallowed : public QObject {
public:
    KeysSwallowed(QComboBox* list) : QObject(list), m_list(list) {}

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        // The open entries choose on Enter before the key itself arrives.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Leaving the list, or closing its entries, chooses nothing.
            if (key == Qt::Key_Escape || (watched == m_list && (key == Qt::Key_Tab || key == Qt::Key_Backtab)))
                return false;
            return true;
        }
        case QEvent::Wheel:
            return watched == m_list;
        default:
            return false;
        }
    }

private:
    QComboBox* m_list;
};

} // namespace recentlist

} // namespace

void ChooseByClickOnly(QComboBox* list)
{
    auto* filter = new recentlist::KeysSwallowed(list);
    list->installEventFilter(filter);
    // The open entries take the keys while they show; their own handler
    // (Enter chooses) is installed when the view is made, so this one,
    // installed after, is asked first.
    list->view()->installEventFilter(filter);
}

} // namespace qv
