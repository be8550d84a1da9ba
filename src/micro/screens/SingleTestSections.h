#pragma once
// The single-test tabs of the microbiology sample screen (5 occult blood,
// 6 rota/adeno, 10 C. difficile, 11 ova and parasites, 13 H. pylori).
#include "micro/screens/MicroSection.h"
#include <QString>
#include <memory>

namespace qv {

// The section of a single-test tab; null for any other tab.
std::unique_ptr<MicroSection> CreateSingleTestSection(frmEditMicrobiologyNew& screen, int tab);
// A result control of a single-test section by objectName (for tests).
QWidget* SingleTestControl(MicroSection* section, const QString& name);

} // namespace qv
