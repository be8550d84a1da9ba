#pragma once
// The faeces culture worksheet tab of the microbiology sample screen.
#include "micro/screens/MicroSection.h"
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <QVariant>

class QComboBox;
class QLabel;
class QSpinBox;

namespace qv {

class FlexGrid;

class FaecesWorksheetSection : public MicroSection {
public:
    explicit FaecesWorksheetSection(frmEditMicrobiologyNew& screen);

    QWidget* page() override;
    void clear() override;  // ClearFaeces
    bool load() override;   // LoadFaeces
    void save() override;   // SaveFaeces
    void fillNames() override;
    // The cells differ from their texts at load (trimmed).
    bool hasChanges() const override;
    void revert() override;
    void takeSaved() override;

    void FillHistoricalFaeces();
    // A medium list loaded again; the cells keep their texts.
    void LoadMediumList(const QString& listType);
    // Lists > Faeces: 0 XLD, 1 DCA, 2 SMAC, 3 CROMO, 4 CAMP, 5 and 6 the two STEC lists.
    void mnuListsFaecesSub_Click(int index);

    QComboBox* cell(const QString& name) const { return m_cells.value(name); }
    std::array<FlexGrid*, 3> grdDay{};
    QLabel* lblViewOrganism = nullptr;
    QSpinBox* udHistoricalFaecesView = nullptr;

private:
    QHash<QString, QString> shownCells() const;
    QWidget* m_page = nullptr;
    QHash<QString, QComboBox*> m_cells;
    // The cells' texts at load (none while nothing is loaded), the row as
    // read (none: no row), and the row the last save left until its
    // transaction is kept.
    std::optional<QHash<QString, QString>> m_atLoad;
    std::optional<QHash<QString, QVariant>> m_read;
    std::optional<std::optional<QHash<QString, QVariant>>> m_written;
    // A save was refused as changed elsewhere: the next one writes the cells
    // typed over the row as stored now.
    bool m_stale = false;
};

} // namespace qv
