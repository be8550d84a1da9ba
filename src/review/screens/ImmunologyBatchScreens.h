#pragma once
// The immunology bench's batch screens: the autoimmune panel of the samples of
// a number range (frmImmBatch) and the HIV screen of every number of a range
// (frmBatchHiv).
#include "frame/widgets/EditRecord.h"
#include "frame/widgets/Screen.h"
#include "review/ImmunologyBatch.h"
#include <QSet>
#include <array>

class QLineEdit;
class QPushButton;

namespace qv {

class FlexGrid;

class frmImmBatch : public Screen {
    Q_OBJECT
public:
    explicit frmImmBatch(QWidget* parent = nullptr);
    ~frmImmBatch() override;

    void cmdCo_Click();
    void gBio_Click();
    void cmdNeg_Click(int index);
    void cmdSave_Click();

    QLineEdit* txtFrom;
    QLineEdit* txtTo;
    QPushButton* cmdCo;
    FlexGrid* gBio;
    QLineEdit* tInput;
    std::array<QPushButton*, 4> cmdNeg;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rangeBoxLeft(QLineEdit* box);
    bool tInput_Key(int key);
    void tInput_Change();
    void placeBox(int row, int col);
    bool editable(int row, int col) const;
    // A cell's text as entered by the user; it is stored on "Save".
    void enter(int row, int col, const QString& text);
    // Save and Yes to the guard's question: false when the save failed.
    bool saveResults();
    // The text a result cell would store: what it shows, or its result as
    // loaded when left blank (a blank is never stored).
    QString cellToStore(int row, int col) const;
    // The results the batch may change, one line per cell, for the guard.
    QString resultsState() const;
    void paintResults(const QString& state);
    // Lists the samples of the range with their stored results.
    void fill(qint64 from, qint64 to);
    // After a save refused because a result changed elsewhere: the range
    // listed again, the results the user typed put back where they may still
    // be entered.
    // After a refused save: the list read again under the typing; answers
    // the typed results it could not keep on show.
    QStringList relistKeepingTyped();

    qint64 m_from = 0, m_to = 0; // the range listed
    QList<review::AutoimmuneRow> m_rows; // as listed (or last saved), one per data row
    // The results typed, against the list as filled or last saved.
    EditRecord* m_results = nullptr;
    int m_boxRow = -1, m_boxCol = -1;
    bool m_placing = false;
};

class frmBatchHiv : public Screen {
    Q_OBJECT
public:
    explicit frmBatchHiv(QWidget* parent = nullptr);

    void cmdSet_Click();
    void grdHiv_Click();
    void cmdSave_Click();

    QLineEdit* txtFrom;
    QLineEdit* txtTo;
    QPushButton* cmdSet;
    FlexGrid* grdHiv;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;

private:
    void empty();
    // Lists every number of the range (which passed hivRangeRefusal).
    void fill(qint64 from, qint64 to);
    // After a save refused because a result was stored elsewhere: the range
    // listed again, each result the user switched kept where it may still be
    // entered.
    // After a refused save: the list read again under the typing; answers
    // the typed results it could not keep on show.
    QStringList relistKeepingTyped();
    // Save and Yes to the guard's question: false when nothing was stored.
    bool saveResults();
    qint64 m_from = 0, m_to = 0; // the range listed
    QList<review::HivRow> m_rows; // as listed, one per data row
    // The results switched, against the range as listed.
    EditRecord* m_results = nullptr;
};

} // namespace qv
