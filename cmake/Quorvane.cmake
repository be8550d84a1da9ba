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

function(qv_area name)
  cmake_parse_arguments(A "WIDGETS" "PCH_FROM" "SOURCES;DEPENDS" ${ARGN})
  add_library(qv_${name} STATIC ${A_SOURCES})
  target_include_directories(qv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qv_${name} PUBLIC ${A_DEPENDS})
  if(A_PCH_FROM)
    target_precompile_headers(qv_${name} REUSE_FROM ${A_PCH_FROM})
  elseif(A_WIDGETS)
    target_precompile_headers(qv_${name} PRIVATE ${QV_WIDGET_PCH_HEADERS})
  else()
    target_precompile_headers(qv_${name} PRIVATE ${QV_PCH_HEADERS})
  endif()
endfunction()

# qv_test(<name> SOURCES ... DEPENDS ... [FOLDER dir]) builds test_<name> with the
# shared test main; ctest runs it once, on SQLite and on PostgreSQL. Every test
# executable sees the same Qt modules, so the first one's precompiled header
# serves them all. FOLDER (the
# test's folder) is on its include path, so fixtures beside the tests are found
# from its subfolders too.
function(qv_test name)
  cmake_parse_arguments(A "" "FOLDER" "SOURCES;DEPENDS" ${ARGN})
  add_executable(test_${name} ${A_SOURCES})
  target_link_libraries(test_${name} PRIVATE qv_testsupport ${A_DEPENDS})
  if(A_FOLDER)
    target_include_directories(test_${name} PRIVATE ${A_FOLDER})
  endif()
  if(QV_TEST_PCH)
    target_precompile_headers(test_${name} REUSE_FROM ${QV_TEST_PCH})
  else()
    target_precompile_headers(test_${name} PRIVATE ${QV_WIDGET_PCH_HEADERS} <QTest>)
    set(QV_TEST_PCH test_${name} PARENT_SCOPE)
  endif()
  add_test(NAME ${name} COMMAND test_${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_TEST_ARTEFACTS=${PROJECT_BINARY_DIR}/artefacts"
    TIMEOUT 900)
endfunction()
