#pragma once
// The printer screens: the list of logical printer names and the printers
// they map to (frmPrinters), and the forced printer of an entry screen
// (frmForcePrinter).
#include "frame/core/PrinterList.h"
#include "frame/widgets/Screen.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qv {

class EditRecord;
class FlexGrid;

// A screen whose reports may be forced to one printer. "Automatic Selection"
// or an empty text means the automatic choice; the screen turns the first
// into the second itself.
class PrinterForcing {
public:
    virtual ~PrinterForcing() = default;
    virtual QString PrintToPrinter() const = 0;
    virtual void setPrintToPrinter(const QString& printer) = 0;
    // Keeps the choice for the next run (only the histology entry screen does).
    virtual void rememberForcedPrinter(const QString& printer) {}
};

// Lets the user force the screen's printer: frmForcePrinter, modal, for the screen.
void ChooseForcedPrinter(PrinterForcing& screen);
// Shows the forced printer on the screen's printer button: red, with the tip
// "Print Forced to <printer>", or plain with automaticTip. "Automatic Selection"
// in printer is first turned into the empty text.
// The same for a screen whose forced printer is just the text `printer`
// (kept for the run only); "Automatic Selection" comes back as the empty text.
void ChooseForcedPrinter(QString& printer);
void ShowForcedPrinter(QWidget* button, QString& printer,
                       const QString& automaticTip = QStringLiteral("Printer Selected Automatically"));

class frmForcePrinter : public Screen {
    Q_OBJECT
public:
    explicit frmForcePrinter(QWidget* parent = nullptr);
    PrinterForcing* f = nullptr;

    QLabel* lblNote;
    QListWidget* lstPrinters;
    QPushButton* cmdSave;
    QPushButton* cmdExit;

    void Form_Load();
    void cmdSave_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_loaded = false;
};

// The printer list: the grid shows the mappings as read and as edited (a
// printer name changed in place, rows added); Save writes only what changed,
// over what was read (frame/core/PrinterList.h); refused because another
// workstation changed the list, it shows the list read again with the edits
// on top, so that a second Save writes knowingly. Leaving while the list or
// the add boxes hold changes asks "Cancel without saving?".
class frmPrinters : public Screen {
    Q_OBJECT
public:
    explicit frmPrinters(QWidget* parent = nullptr);

    QLabel* lblDefaultPrinter;   // the program's current printer
    QListWidget* lstAvailable;   // the workstation's printers
    FlexGrid* grdPrinters;       // "Mapped To", "Printer Name"
    QLineEdit* txtMappedTo;
    QLineEdit* txtPrinterName;
    QLabel* lblCopy;
    QPushButton* cmdAdd;
    QPushButton* cmdSave;
    QPushButton* cmdCheck;
    QPushButton* cmdExit;

    void Form_Load();
    void grdPrinters_Click();
    void lblCopy_Click();
    void cmdAdd_Click();
    void cmdSave_Click();
    void cmdCheck_Click();

protected:
    void Form_Activate() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void FillG();
    // Draws the list as it stands; Save is lit while it holds changes.
    void showList();
    PrinterList m_list;
    EditRecord* m_addBoxes = nullptr;
    bool m_activated = false;
};

} // namespace qv
