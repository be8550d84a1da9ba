#pragma once
// The screen table's rows, one file per area (ScreenTable<Area>.cpp), and the
// one helper they share. RegisterScreens() calls every area's registration.
#include "app/ScreenTable.h"

namespace qv {

// One row of the table: the main window's item and what it opens.
void row(const char* item, ScreenOpener open);

void registerShellScreens();
void registerResultsScreens();
void registerMicroScreens();
void registerHistoryScreens();
void registerOrdersScreens();
void registerHistologyScreens();
void registerDefinitionsScreens();
void registerReviewScreens();
void registerStatisticsScreens();
void registerMicroBatchScreens();
void registerMicroReportsScreens();

} // namespace qv
