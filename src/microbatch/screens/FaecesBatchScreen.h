#pragma once
// What the three faeces result batch screens share: the window and
// selections, grids of coloured results cycled through colour lists with a
// Valid column, set-all of a column, one Save for every grid, the export, and
// the single-user lock held from the first entry to close.
#include "frame/widgets/Screen.h"
#include "frame/widgets/modListColours.h"
#include "microbatch/FaecesBatch.h"

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qv {

class FlexGrid;

class FaecesBatchScreen : public Screen {
    Q_OBJECT
public:
    QDateEdit* dtStart;
    QDateEdit* dtEnd;
    QRadioButton* optUnResulted;
    QRadioButton* optNotValid;
    QPushButton* bsearch;
    QPushButton* cmdSave;
    QPushButton* cmdCancel;
    QPushButton* cmdXL;
    QLabel* lblExcelInfo;

    // Refills every grid of the screen.
    void FillAll();
    // The edits Save would write, grid by grid.
    // After a refused save: the listed rows as stored now, the typed cells kept.
    void rereadKeepingTyped();
    QList<FaecesSectionEdits> changedSections() const;
    bool lockHeld() const { return m_locked; }

protected:
    // How a "?" (a result to be repeated) keeps a row out of the save.
    enum class QuestionRule {
        FirstCell,     // a first cell "?" keeps the whole row out
        EachCell,      // "?" cells are not written; a row without any result is left alone
        StartsWithMark // a result beginning with "?" keeps the row out
    };
    struct Block {
        FlexGrid* grid = nullptr;
        FaecesSection section;
        QStringList listTypes;   // the colour list of each result column
        QList<ColourList> lists; // loaded from them, one per result column
        QString exportLine;      // the title's second line before the selection
        QuestionRule rule = QuestionRule::FirstCell;
        bool ordered = true;
        QList<FaecesBatchRow> listed;
        QList<QList<ColouredCell>> shown;
    };

    FaecesBatchScreen(const QString& lockKey, const QString& module, QWidget* parent);
    // A grid of the section, its colour list types per result column.
    FlexGrid* addBlock(const QString& name, const QString& letter, const QStringList& listTypes,
                       const QString& heading, const QString& exportLine, QuestionRule rule);
    // Loads the colour lists and fills the grids, unless another workstation
    // holds the lock (the screen then says so and closes when it shows).
    // Nothing is written: the lock is taken by the first entry.
    void start();
    // Puts the text (and, when given, the colours) into a result column of
    // the rows: every data row, or only those with a number.
    void setAll(int block, int column, const QString& text, const std::optional<ColouredCell>& colours = {});
    void fillBlock(Block& b);
    void cmdSave_Click();
    void cmdXL_Click();

    // The rows above and below the grids, laid out alike on every member.
    QHBoxLayout* filterRow();
    QHBoxLayout* buttonRow();
    // The occult set-all's colours: blue text on green.
    static ColouredCell BlueOnGreenNegative();

    void Form_Activate() override;
    void Form_Unload() override;

    QList<Block> m_blocks;
    QString m_module;

private:
    void grid_Click(int block);
    // The single-user lock, taken by the first entry (a click in a grid, a
    // set-all); held elsewhere, the entry is refused with the holder's name.
    bool takeLockToEdit();
    // Whether a cell on show differs from the rows listed.
    bool hasEntries() const;
    void tellHolder();
    // Search and the two selections fill the grids again; entries not saved
    // are asked about first (No keeps them and the selection they were made in).
    void refill();

    QString m_lockKey;
    bool m_locked = false;
    bool m_refused = false;
    bool m_filledUnresulted = true;
    Qt::MouseButton m_button = Qt::LeftButton;
};

} // namespace qv
