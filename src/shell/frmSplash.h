#pragma once
#include <QWidget>

class QFrame;
class QLabel;
class frmMain;

// The start-up screen: the program's version while the start-up runs. A key
// press on it or a click on its frame closes it.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // Shows the splash, runs the start-up and returns the main window, shown;
    // null when another copy of the program is running (the program ends).
    frmMain* Load();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QFrame* Frame1;
    QLabel* Image1;
    QLabel* Image2;
    QLabel* lblVersion;
    QLabel* lblProductName;
    QLabel* lblPlatform;
};
