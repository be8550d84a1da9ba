#pragma once
// The haematology bench's batch entry for a run date: its manual tests
// (frmAsot) and the immunology tests it performs (frmHaemImm).
#include "frame/widgets/Printers.h"
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "review/ManualHaem.h"
#include <QHash>
#include <QSet>
#include <array>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class frmAsot : public Screen {
    Q_OBJECT
public:
    explicit frmAsot(QWidget* parent = nullptr);

    void FillGrid();
    // FillGrid for another day or view, once the user lets typed results go.
    void refill();
    void grdHaem_Click();
    void cmdSave_Click();
    void cmdPrint_Click();

    QDateEdit* dtDate;
    QGroupBox* fraShow;
    std::array<QRadioButton*, 3> optView{};
    FlexGrid* grdHaem;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override;
    void Form_Unload() override;

private:
    review::AsotView viewChosen() const;

    bool m_filled = false;
    // Whether a typed cell differs from what it showed when filled.
    bool hasEntries() const;
    QHash<QString, QString> m_filledCells; // by sample and column, as filled
    QHash<QString, QVariant> m_storedCells; // the result columns as read, by sample and column
    QList<review::AsotEntry> m_entries; // the cells typed since the fill
    // After a refused save: the list read again under the typing; answers
    // the typed results it could not keep on show.
    QStringList rereadKeepingTyped();
    QDate m_listedDay; // the day and view of the grid on show
    int m_listedView = 1;
};

class frmHaemImm : public Screen, public PrinterForcing {
    Q_OBJECT
public:
    explicit frmHaemImm(QWidget* parent = nullptr);

    QString PrintToPrinter() const override { return m_printer; }
    void setPrintToPrinter(const QString& printer) override { m_printer = printer; }

    void FillGrid();
    // FillGrid for another day or view, once the user lets typed results go.
    void refill();
    void grdHaem_Click();
    void txtInput_Change();
    void cmdSave_Click();
    void cmdPrint_Click();
    void cmdSetPrinter_Click();

    QDateEdit* dtDate;
    QGroupBox* fraShow;
    std::array<QRadioButton*, 3> optView{};
    FlexGrid* grdHaem;
    QLineEdit* txtInput;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdSetPrinter;
    QPushButton* cmdCancel;

protected:
    void Form_Activate() override;
    void Form_Unload() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Stores the typed results; false when a failure stopped it.
    bool store(bool print, const QString& procedure);

    bool m_filled = false;
    QString m_printer;
    QList<review::HaemImmTest> m_tests;
    QList<review::HaemImmRow> m_rows;
    QSet<QPair<int, int>> m_requested; // grid cells that take input
    int m_editRow = -1;
    int m_editCol = -1;
    QDate m_listedDay; // the day and view of the grid on show
    int m_listedView = 1;
    // The results typed into the requested cells, against the grid as read.
    EditRecord* m_typed = nullptr;
    QString typedState() const;
    void paintTyped(const QString& state);
};

} // namespace qv
