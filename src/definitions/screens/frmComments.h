#pragma once
// The comment code lists of every discipline: a code of 3 to 5 characters
// typed in a comment box is expanded into its text. One list at a time, chosen
// by its option button; a department switched off cannot be chosen.
#include "definitions/screens/CodeListScreen.h"
#include <array>

class QRadioButton;

namespace qv {

class frmComments : public CodeListScreen {
    Q_OBJECT
public:
    explicit frmComments(QWidget* parent = nullptr);

    std::array<QRadioButton*, 17> optType{};
    QPushButton* cmdDelete;

    static QString ListTypeOf(int option);

    void optType_Click(int option);
    void cmdDelete_Click();

protected:
    QString listType() const override;
    QString printHeading() const override;
    bool checkCode(const QString& code) override;
    void printTitle() override;
    bool printable() const override;
    void printRow(const CodeListItem& item) override;
    void Form_Activate() override;

private:
    int chosen() const;
    void setTextLength();
    bool m_loaded = false;
    int m_shownOption = 0; // the option whose list the grid shows
};

} // namespace qv
