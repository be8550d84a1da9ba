#pragma once
// The allergy editors (orders/PanelStore.h): frmAllergyMethods gives each
// ImmunoCAP test its conjugate and allergy mark, keeping the combinations it
// listed and saving only those changed; frmAllergyPanels fills the
// allergy panels. A marked grid row is kept as the row's data; its yellow
// back colour is only the look.
#include "frame/core/Doors.h"
#include "frame/widgets/Screen.h"
#include "orders/PanelStore.h"
#include <QString>
#include <functional>

class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {

class FlexGrid;

// Screens of other areas that the allergy editors open (filled by the screen table).
struct AllergySideScreens {
    // The generic list editor of one list type (type, name, plural name).
    static inline Door<void(const QString& listType, const QString& name, const QString& names)>
        listEditor{"AllergySideScreens::listEditor"};
};

class frmAllergyMethods : public Screen {
    Q_OBJECT
public:
    explicit frmAllergyMethods(QWidget* parent = nullptr);

    FlexGrid* g;
    QListWidget* lstMethods;
    QPushButton* cmdAssign;
    QPushButton* cmdAddMethod;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

    void FillList();
    void FillG();
    void g_Click();
    void cmdAssign_Click();
    void cmdAddMethod_Click();
    void cmdSave_Click();
    bool isMarked(int row) const;
    // The rows whose method or allergy mark differ from what was listed.
    // Computed, never marked.
    QList<orders::AllergyChange> changes() const;

private:
    void mark(int row, bool on);
    // Draws the combinations as listed.
    void showTests();
    // After a save refused because another workstation changed a test: the
    // tests listed again with the user's changes on top, so that a second
    // save writes knowingly.
    void relistKeeping(const QList<orders::AllergyChange>& mine);
    QList<orders::AllergyTest> m_listed;
    bool m_descendingNext = true;
};

class frmAllergyPanels : public Screen {
    Q_OBJECT
public:
    explicit frmAllergyPanels(QWidget* parent = nullptr);

    FlexGrid* g;
    QTreeWidget* tvPanels;
    QPushButton* cmdAddItem;
    QPushButton* cmdRemoveItem;
    QPushButton* cmdCancel;

    void FillList();
    void FillTree();
    void g_MouseUp();
    void tvPanels_Click(QTreeWidgetItem* node);
    void cmdAddItem_Click();
    void cmdRemoveItem_Click();
    bool isMarked(int row) const;

private:
    bool m_descendingNext = true;
};

} // namespace qv
