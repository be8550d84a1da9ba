#pragma once
// The screens that list one attribute of every test of a department.
#include "definitions/screens/LimitListScreens.h"
#include "definitions/screens/frmBioPODPU.h"
#include "definitions/screens/frmBioSplitList.h"
#include "definitions/screens/frmFastings.h"
#include "definitions/screens/frmPrintPriorities.h"
