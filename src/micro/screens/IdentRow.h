#pragma once
// One identification row (isolate n) as the culture tab and the identification
// screen both show it: the same boxes, arrays indexed by isolate number.
#include "micro/Isolates.h"
#include <QComboBox>
#include <QLineEdit>

namespace qv::micro {

template <class Screen>
IdentEntry ReadIdentRow(const Screen& s, int n)
{
    const size_t i = size_t(n);
    IdentEntry e;
    e.gram = s.cmbGram[i]->currentText();
    e.zn = s.txtZN[i]->text();
    e.wetPrep = s.cmbWetPrep[i]->currentText();
    e.indole = s.txtIndole[i]->text();
    e.coagulase = s.txtCoagulase[i]->text();
    e.catalase = s.txtCatalase[i]->text();
    e.oxidase = s.txtOxidase[i]->text();
    e.reincubation = s.txtReincubation[i]->text();
    e.notes = s.txtNotes[i]->text();
    return e;
}

template <class Screen>
void ShowIdentRow(Screen& s, int n, const IdentEntry& e)
{
    const size_t i = size_t(n);
    s.cmbGram[i]->setEditText(e.gram);
    s.txtZN[i]->setText(e.zn);
    s.cmbWetPrep[i]->setEditText(e.wetPrep);
    s.txtIndole[i]->setText(e.indole);
    s.txtCoagulase[i]->setText(e.coagulase);
    s.txtCatalase[i]->setText(e.catalase);
    s.txtOxidase[i]->setText(e.oxidase);
    s.txtReincubation[i]->setText(e.reincubation);
    s.txtNotes[i]->setText(e.notes);
}

template <class Screen>
void ClearIdentRow(Screen& s, int n)
{
    ShowIdentRow(s, n, IdentEntry{});
}

} // namespace qv::micro
