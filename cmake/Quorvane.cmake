# Helpers shared by every area.
#
# qv_area(<name> [WIDGETS] SOURCES ... DEPENDS ... [PCH_FROM target]) builds the
# static library qv_<name> with the shared precompiled header: WIDGETS takes the
# one with the widget classes, for libraries of screens. PCH_FROM uses the header
# another target has already compiled (the libraries that see the same Qt
# modules share one: compiling it takes longer than most sources).
set(QV_PCH_HEADERS
  <QString> <QStringList> <QVariant> <QDateTime> <QList> <QHash> <QMap>
  <QSqlDatabase> <QSqlQuery> <QSqlRecord> <QSqlError>
  <functional> <memory> <optional> <vector>)
set(QV_WIDGET_PCH_HEADERS
  ${QV_PCH_HEADERS}
  <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QComboBox>
  <QCheckBox> <QTimer> <QVBoxLayout> <QHBoxLayout> <QGridLayout>)

# Every library and test executable compiles its sources in batches of eight
# (a unity build): the headers they share are parsed once per batch, not once
# per source. A source that cannot share a batch says so with
# SKIP_UNITY_BUILD_INCLUSION. A source whose header declares signals or slots
# includes the header's moc output at its end (#include "moc_<name>.cpp"), so
# that the moc code compiles in the source's batch, not in a unit of its own.
set(QV_UNITY_BATCH 8)

# moc runs with the project's include folders only (cmake/moc-own-headers.sh.in
# says why); the file AUTOMOC compiles on its own is empty once every source
# includes its moc output, so it goes without the precompiled header, whose
# loading would cost more than the file.
get_target_property(QV_REAL_MOC Qt6::moc IMPORTED_LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-own-headers.sh.in ${PROJECT_BINARY_DIR}/moc-own-headers.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

function(qv_unity target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QV_UNITY_BATCH}
    AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/moc-own-headers.sh)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Tests and their support are compiled with little optimisation: they run
# briefly, and -O3 costs more to compile than it saves in running them.
set(QV_TEST_OPTIMISATION -O1)

function(qv_area name)
  cmake_parse_arguments(A "WIDGETS" "PCH_FROM" "SOURCES;DEPENDS" ${ARGN})
  add_library(qv_${name} STATIC ${A_SOURCES})
  target_include_directories(qv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qv_${name} PUBLIC ${A_DEPENDS})
  qv_unity(qv_${name})
  if(A_PCH_FROM)
    target_precompile_headers(qv_${name} REUSE_FROM ${A_PCH_FROM})
  elseif(A_WIDGETS)
    target_precompile_headers(qv_${name} PRIVATE ${QV_WIDGET_PCH_HEADERS})
  else()
    target_precompile_headers(qv_${name} PRIVATE ${QV_PCH_HEADERS})
  endif()
endfunction()

# qv_test(<name> [CORE] SOURCES ... DEPENDS ... [FOLDER dir]) builds test_<name>
# with the shared test main; ctest runs it once, on SQLite and on PostgreSQL.
# CORE: the tests need no widgets, so the executable runs without a graphical
# application and links neither the widget toolkit nor its test support. The
# other test executables see the same Qt modules, so the first one's
# precompiled header serves them all. FOLDER (the test's folder) is on its
# include path, so fixtures beside the tests are found from its subfolders too.
# RUNNER: a command that runs the executable (the window manager's display).
function(qv_test name)
  cmake_parse_arguments(A "CORE" "FOLDER" "SOURCES;DEPENDS;RUNNER" ${ARGN})
  add_executable(test_${name} ${A_SOURCES})
  if(A_CORE)
    target_link_libraries(test_${name} PRIVATE qv_testsupport_core_main ${A_DEPENDS})
  else()
    target_link_libraries(test_${name} PRIVATE qv_testsupport ${A_DEPENDS})
  endif()
  target_compile_options(test_${name} PRIVATE ${QV_TEST_OPTIMISATION})
  qv_unity(test_${name})
  if(A_FOLDER)
    target_include_directories(test_${name} PRIVATE ${A_FOLDER})
  endif()
  # The core tests are a batch or two: a header of their own would cost more
  # to compile than it saves.
  if(NOT A_CORE)
    if(QV_TEST_PCH)
      target_precompile_headers(test_${name} REUSE_FROM ${QV_TEST_PCH})
    else()
      target_precompile_headers(test_${name} PRIVATE ${QV_WIDGET_PCH_HEADERS} <QTest>)
      set(QV_TEST_PCH test_${name} PARENT_SCOPE)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${A_RUNNER} $<TARGET_FILE:test_${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_TEST_ARTEFACTS=${PROJECT_BINARY_DIR}/artefacts"
    TIMEOUT 900)
endfunction()
