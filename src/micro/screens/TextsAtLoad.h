#pragma once
// The texts a record's boxes showed right after it was loaded or saved.
// A rule run on leaving a box (a code expanded to its text, an organism
// looked up by its code) acts on what the user typed there: a value as
// stored is left as it is, byte for byte, when the box is only passed
// through.
#include <QComboBox>
#include <QHash>
#include <QString>

namespace qv {

class TextsAtLoad {
public:
    template <typename Boxes> void take(const Boxes& boxes)
    {
        for (QComboBox* c : boxes)
            if (c)
                m_texts.insert(c, c->currentText());
    }
    void clear() { m_texts.clear(); }
    // True when the box shows other text than at the load, or nothing was
    // loaded into it.
    bool typed(const QComboBox* c) const
    {
        const auto it = m_texts.constFind(c);
        return it == m_texts.constEnd() || c->currentText() != *it;
    }

private:
    QHash<const QComboBox*, QString> m_texts;
};

} // namespace qv
