// The screen table's rows of the lists and definitions, each department's and
// microbiology's.
#include "app/ScreenTableAreas.h"
#include "definitions/screens/frmComments.h"
#include "definitions/screens/frmHospital.h"
#include "definitions/screens/frmClinicians.h"
#include "definitions/screens/frmGps.h"
#include "definitions/screens/frmWardList.h"
#include "definitions/screens/ImmEndDefaultsScreen.h"
#include "definitions/screens/frmBgaDefaults.h"
#include "definitions/screens/frmCoagDefinitions.h"
#include "definitions/screens/frmHaemDefinitions.h"
#include "definitions/screens/frmAddCat.h"
#include "definitions/screens/frmAddNewTest.h"
#include "definitions/screens/frmBioDefaults.h"
#include "definitions/screens/DeptTestListScreens.h"
#include "definitions/screens/frmBioRanges.h"
#include "definitions/screens/frmAutoGenerateComments.h"
#include "definitions/screens/StockScreens.h"
#include "definitions/screens/frmSetSources.h"
#include "definitions/screens/frmTestCodeMapping.h"
#include "definitions/screens/frmLists.h"
#include "definitions/screens/frmListsGeneric.h"
#include "micro/screens/FluidSiteScreens.h"
#include "micro/screens/frmEditMicrobiologyNew.h"
#include "orders/screens/AllergyScreens.h"
#include <QRadioButton>

namespace qv {

namespace screentabledefinitions {

// The generic list editor (or its colour form) on one list type, shown modally.
template <class T>
void openListEditor(const QString& type, const QString& name, const QString& names)
{
    // The doors assigned at the end of registerDefinitionsScreens() use this version. It takes
    // QStrings because the calling screen supplies the list type when it opens the editor, while
    // listRow() below has its type fixed at registration.
    auto& f = Screen::instance<T>();
    // All three fields are written before showModal(), which returns only when the editor is
    // closed or hidden. The instance is shared by every list of the same form, so a field left
    // unset could still hold the previous list's value.
    f.ListType = type;
    f.ListTypeName = name;
    f.ListTypeNames = names;
    f.showModal();
}

} // namespace screentabledefinitions

namespace {

// A code list edited by the generic editor (or its colour form), named for it.
template <class T>
void listRow(const char* item, const char* type, const char* name, const char* names)
{
    // The lambda keeps the three pointers, not copies of the text, and runs long after this
    // function has returned. The arguments must therefore be string literals or live as long as
    // the table; the constData() of a temporary would dangle.
    row(item, [type, name, names](const QString&) {
        auto& f = Screen::instance<T>();
        // The text is converted only now, on each opening, and is read as Latin-1. A literal
        // holding UTF-8 characters outside ASCII would come out garbled.
        f.ListType = QLatin1String(type);
        f.ListTypeName = QLatin1String(name);
        f.ListTypeNames = QLatin1String(names);
        f.showModal();
    });
}

// A new chemistry test of one department.
void newTestRow(const char* item, const char* department)
{
    // Captures the bare pointer as listRow() does, so the department must be a string literal too.
    row(item, [department](const QString&) {
        auto& f = Screen::instance<frmAddNewTest>();
        // One add-test screen serves Biochemistry, Endocrinology and Immunology, so the department
        // is set on each opening, before the screen is shown.
        f.Department = QLatin1String(department);
        f.showModal();
    });
}

// Ties one number to both ends of a row: the suffix of the menu item's name and the index of the
// option button. Option 15, for example, gives the key "mnuCommentList_15" and checks optType[15]
// when that item is opened.
void commentListRow(int option)
{
    // Calls setScreenOpener() directly because the key is a QString built at run time, while row()
    // takes a C string. The option is captured by value, so each opener keeps its own number after
    // the loop that registers them has ended.
    setScreenOpener(QStringLiteral("mnuCommentList_%1").arg(option), [option](const QString&) {
        auto& f = Screen::instance<frmComments>();
        // The option must be a valid index of optType; a negative one would turn into a huge
        // size_t. Checking the button before showModal() means the screen already has its comment
        // type when it appears.
        f.optType[size_t(option)]->setChecked(true);
        f.showModal();
    });
}

} // namespace

// Only stores openers and doors; no screen is created here. Screen::instance() sits inside the
// lambdas, so it runs when an item is opened, and a wrong index or list type shows up then and not
// at start-up.
void registerDefinitionsScreens()
{
    // ---- Lists
    row("mListHospitals", modal<frmHospital>());
    row("mGPs", modal<frmGps>());
    row("mClinicians", modal<frmClinicians>());
    row("mWards", modal<frmWardList>());
    row("mnuImmNorm", modal<frmImmDefaults>());
    row("mnuNormRanges", modal<frmEndDefaults>());
    row("mCoagDefinitions", modal<frmCoagDefinitions>());
    row("mAddCoagTest", modal<frmAddCoagTest>());
    row("mHaemDefinitions", modal<frmHaemDefinitions>());
    row("mnuBgaRanges", modal<frmBgaDefaults>());
    row("mnuAddBgaTest", modal<frmAddBgaCode>());
    // Numbers 11 to 14 are left out on purpose of the list, so no row is made for them here. A
    // number added here needs both a menu item with that suffix and an option button at that index
    // in frmComments.
    for (int option : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16})
        commentListRow(option);
    // The arguments are the menu item, the list type handed to the editor, then the singular and
    // the plural name. The type selects the list, so respelling it points the editor at a
    // different list, while the two names are its wording.
    listRow<frmListsGeneric>("mnuBioAnalysers_0", "BioAnalysers", "Biochemistry Analyser", "Biochemistry Analysers");
    newTestRow("mAddCode", "Biochemistry");
    row("mnormal", modal<frmBioDefaults>());
    // Each department's plausible ranges and split views, the fasting ranges and the print priorities.
    row("mBioPlausible", modal<frmBioPlausible>());
    row("mnuEndoPlausible", modal<frmEndPlausible>());
    row("mnuPlausiImm", modal<frmImmPlausible>());
    // Only the first pair spells out its type; the later ones are converted to it. The
    // init-capture gives each opener its own QString, since the loop's bindings are gone by the
    // time an item is clicked. Clicking mnuEndoSplits, for example, opens the shared split list
    // with Disp set to "End".
    for (const auto& [item, disp] : {std::pair<const char*, const char*>{"mBioListSplits", "Bio"},
                                     {"mnuEndoSplits", "End"},
                                     {"mnuImmSplit", "Imm"}})
        row(item, [disp = QString::fromLatin1(disp)](const QString&) {
            auto& f = Screen::instance<frmBioSplitList>();
            f.Disp = disp;
            f.showModal();
        });
    row("mFasting", modal<frmFastings>());
    row("mnuPrintPriorities", modal<frmPrintPriorities>());
    // The versioned test-definition editor behind the hidden item "NewRange".
    row("mnuTestRange", modal<frmBioRanges>());
    // Source sets for the statistics, the analysers' test codes, the reagent screens.
    row("mSetSourceNames", modal<frmSetSources>());
    // The discipline codes belong to the screen that receives them and are not interchangeable:
    // this one gets "BIO", frmDelta below gets "Bio" and the automatic comments get
    // "Biochemistry".
    for (const auto& [item, discipline] : {std::pair<const char*, const char*>{"mnuBioAnalysers_1", "BIO"},
                                           {"mnuEndAnalysers_1", "END"},
                                           {"mnuHaeAnalysers_1", "HAEM"}})
        row(item, [discipline = QString::fromLatin1(discipline)](const QString&) {
            auto& f = Screen::instance<frmTestCodeMapping>();
            f.Discipline = discipline;
            f.showModal();
        });
    // The key is an event name instead of a menu item's, but it is looked up like the others. The
    // opener ignores its argument and always sets the discipline to "Bio".
    row("Form_DblClick", [](const QString&) {
        auto& f = Screen::instance<frmDelta>();
        f.Discipline = QStringLiteral("Bio");
        f.showModal();
    });
    row("mnuStock", modal<frmReagentLevel>());
    row("mnuAdReg", modal<frmReagentSet>());
    // The automatic comment rules of each department.
    for (const auto& [item, discipline] : {std::pair<const char*, const char*>{"mnuAutoComment_1", "Biochemistry"},
                                           {"mnuAutoComment_2", "Immunology"},
                                           {"mnuAutoComment_3", "Endocrinology"}})
        row(item, [discipline = QString::fromLatin1(discipline)](const QString&) {
            auto& f = Screen::instance<frmAutoGenerateComments>();
            f.Discipline = discipline;
            f.showModal();
        });
    newTestRow("mnuAddETest", "Endocrinology");
    newTestRow("mnuImmTest", "Immunology");
    // Both items open the same category screen with nothing set first, so the screen is not told
    // which of the two was used.
    row("mnuCatImm", modal<frmAddCat>());
    row("mnuImmCat", modal<frmAddCat>());

    listRow<frmListsGeneric>("mnuEndAnalysers_0", "EndAnalysers", "Endocrinology Analyser", "Endocrinology Analysers");
    listRow<frmListsGeneric>("mnuAxsymResults", "AxsymResults", "Axsym Result", "Axsym Results");
    listRow<frmListsGeneric>("mnuHaeAnalysers_0", "HaemAnalysers", "Haematology Analyser", "Haematology Analysers");
    listRow<frmListsGeneric>("mnuImmTestCodes", "IC", "Immulogy Test Code", "Immunology Test Codes");
    listRow<frmListsGeneric>("mnuMicroUrineSub_0", "BB", "Bacteria Entry", "Bacteria Entries");
    // The template argument alone decides between the plain editor and the colour form. Both have
    // the same three fields, so choosing the wrong one still compiles.
    listRow<frmListsGenericColour>("mnuMicroUrineSub_1", "WW", "WCC Entry", "WCC Entries");
    listRow<frmListsGenericColour>("mnuMicroUrineSub_2", "RR", "RCC Entry", "RCC Entries");
    listRow<frmListsGeneric>("mnuMicroUrineSub_8", "PG", "Pregnancy Entry", "Pregnancy Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_0", "FaecesXLD", "XLD Entry", "XLD Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_1", "FaecesDCA", "DCA Entry", "DCA Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_2", "FaecesSMAC", "SMAC Entry", "SMAC Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_3", "FaecesCROMO", "CROMO Entry", "CROMO Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_4", "FaecesCAMP", "CAMP Entry", "CAMP Entries");
    // The first and second day's STEC entries are separate lists with their own types, so an entry
    // added to one is not thereby added to the other.
    listRow<frmListsGeneric>("mnuMicroFaecesSub_5", "FaecesSTEC1", "Day1 STEC Entry", "Day1 STEC Entries");
    listRow<frmListsGeneric>("mnuMicroFaecesSub_6", "FaecesSTEC2", "Day2 STEC Entry", "Day2 STEC Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_0", "OccultBlood", "Occult Blood Entry", "Occult Blood Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_1", "HPylori", "H. Pylori Entry", "H. Pylori Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_2", "CDiffCulture", "C. Diff Culture Entry",
                                   "C. Diff Culture Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_3", "CDiffToxinAB", "C. Diff Toxin A/B Entry",
                                   "C. Diff Toxin A/B Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_4", "CDiffGDH", "C. Diff GDH Entry", "C. Diff GDH Entries");
    // The C. Diff GDH and PCR results use the colour form, but their detail lists use the plain
    // editor.
    listRow<frmListsGeneric>("mnuMicroTitlesSub_5", "CDiffGDHDetail", "C. Diff GDH Detail Entry",
                             "C. Diff GDH Detail Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_6", "CDiffPCR", "C. Diff PCR Entry", "C. Diff PCR Entries");
    listRow<frmListsGeneric>("mnuMicroTitlesSub_7", "CDiffPCRDetail", "C. Diff PCR Detail Entry",
                             "C. Diff PCR Detail Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_8", "Rota", "Rota Virus Entry", "Rota Virus Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_9", "Adeno", "Adeno Virus Entry", "Adeno Virus Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_10", "RSV", "RSV Entry", "RSV Entries");
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_11", "Crypto", "Cryptosporidium Entry", "Cryptosporidium Entries");
    // The suffix goes from 11 to 13 here. It is part of the menu item's name, so the rows cannot
    // be renumbered to close the gap.
    listRow<frmListsGenericColour>("mnuMicroTitlesSub_13", "Giardia", "Giardia Lamblia Entry", "Giardia Lamblia Entries");
    // Items 0 to 6 of this menu edit code lists; item 7 opens the fluid sites screen and is
    // registered by registerMicroScreens().
    listRow<frmListsGeneric>("mnuMicroFluidsSub_0", "FA", "Fluid Appearance", "Fluid Appearances");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_1", "CC", "Cell Count", "Cell Counts");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_2", "CG", "Gram Stain Result", "Gram Stain Results");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_3", "FluidZN", "ZN Stain Result", "ZN Stain Results");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_4", "CL", "Leishman's Stain Result", "Leishman's Stain Results");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_5", "FW", "Wet Prep", "Wet Preps");
    listRow<frmListsGeneric>("mnuMicroFluidsSub_6", "FC", "Crystal", "Crystals");

    // The other items of this menu, 0 and 2 to 5, are registered by registerMicroBatchScreens(),
    // as they open screens of their own.
    listRow<frmListsGeneric>("mnuMicroCandSSub_1", "OR", "Organism Group", "Organism Groups");
    listRow<frmListsGeneric>("mnuSemenConsistencyList", "SemenConsistency", "Consistency", "Consistencies");
    listRow<frmListsGeneric>("mnuSemenVolumeList", "SemenVolume", "Semen Volume", "Semen Volumes");
    listRow<frmListsGeneric>("mnuSemenCountList", "SemenCount", "Semen Count", "Semen Counts");
    listRow<frmListsGeneric>("mnuSemenTypeList", "SemenSpecimenType", "Specimen Type", "Specimen Types");
    row("mnuMisc", modal<frmLists>());
    row("mGeneralLists", modal<frmLists>());

    // The doors of the microbiology, blood-culture and allergy screens into the list editors.
    MicroSideScreens::colourList = screentabledefinitions::openListEditor<frmListsGenericColour>;
    // Assigns the function itself, to be called later with the caller's list type and names.
    // Microbiology gets both forms of the editor, the allergy screens only the plain one.
    MicroSideScreens::genericList = screentabledefinitions::openListEditor<frmListsGeneric>;
    AllergySideScreens::listEditor = screentabledefinitions::openListEditor<frmListsGeneric>;
}

} // namespace qv
