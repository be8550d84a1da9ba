#pragma once
// The editor of one code list named by its caller (analysers, semen
// descriptors, microbiology vocabularies...), and its colour form, whose items
// carry the back and text colours the entry screens show them in. The caller
// sets ListType, ListTypeName and ListTypeNames, then shows the screen; they
// are cleared when it unloads.
#include "definitions/screens/CodeListScreen.h"
#include <array>

namespace qv {

class GenericListScreen : public CodeListScreen {
    Q_OBJECT
public:
    GenericListScreen(const QString& module, const Design& design, QWidget* parent = nullptr);

    QString ListType;
    QString ListTypeName;
    QString ListTypeNames;

    QPushButton* cmdDelete;
    QPushButton* cmdXL;

    void cmdDelete_Click();

protected:
    QString listType() const override { return ListType; }
    QString printHeading() const override { return ListTypeNames; }
    void rowClicked(int index) override;
    void afterSave() override;
    void Form_Activate() override;
    void Form_Unload() override;

private:
    bool m_loaded = false;
};

class frmListsGeneric : public GenericListScreen {
    Q_OBJECT
public:
    explicit frmListsGeneric(QWidget* parent = nullptr);
};

class frmListsGenericColour : public GenericListScreen {
    Q_OBJECT
public:
    explicit frmListsGenericColour(QWidget* parent = nullptr);

    // The palette: button face, white, yellow, green, purple, red, orange,
    // cyan, blue and black (stored as 1), for the back and the text colour.
    static const std::array<long, 10>& Palette();
    std::array<QPushButton*, 10> cmdBack{};
    std::array<QPushButton*, 10> cmdFore{};

    ListColours current() const { return m_current; }

protected:
    bool writesColours() const override { return true; }
    std::optional<ListColours> addColours() override { return m_current; }
    void rowClicked(int index) override;
    void afterAdd() override;
    void afterSave() override;

private:
    void paintTextBox(const ListColours& c);
    ListColours m_current;
    // The colours of the row last clicked into the add boxes, while it is there.
    std::optional<ListColours> m_clickedColours;
};

} // namespace qv
