#pragma once
// The general laboratory's code lists (clinical details, pathogens, ova,
// sample types, antibiotics, units, errors, reagents), one at a time by its
// option button. Adding an item stores the whole list at once.
#include "definitions/screens/CodeListScreen.h"
#include <array>

class QRadioButton;

namespace qv {

class frmLists : public CodeListScreen {
    Q_OBJECT
public:
    explicit frmLists(QWidget* parent = nullptr);

    std::array<QRadioButton*, 8> optList{};
    // The list type of an option.
    static QString ListTypeOf(int option);

    void optList_Click(int option);

protected:
    QString listType() const override;
    QString printHeading() const override;
    void afterAdd() override;
    void Form_Activate() override;

private:
    int chosen() const;
    bool m_loaded = false;
    int m_shownOption = 0; // the option whose list the grid shows
};

} // namespace qv
