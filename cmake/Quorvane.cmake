# Helpers shared by every area.
#
# qv_area(<name> SOURCES ... DEPENDS ...) builds the static library qv_<name>
# from src/<name>/, with the shared precompiled header.
set(QV_PCH_HEADERS
  <QString> <QStringList> <QVariant> <QDateTime> <QList> <QHash> <QMap>
  <QSqlDatabase> <QSqlQuery> <QSqlRecord> <QSqlError>
  <functional> <memory> <optional> <vector>)
set(QV_WIDGET_PCH_HEADERS
  ${QV_PCH_HEADERS}
  <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QComboBox>
  <QCheckBox> <QTimer> <QVBoxLayout> <QHBoxLayout> <QGridLayout>)

function(qv_area name)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(qv_${name} STATIC ${A_SOURCES})
  target_include_directories(qv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(qv_${name} PUBLIC ${A_DEPENDS})
  if(A_WIDGETS)
    target_precompile_headers(qv_${name} PRIVATE ${QV_WIDGET_PCH_HEADERS})
  else()
    target_precompile_headers(qv_${name} PRIVATE ${QV_PCH_HEADERS})
  endif()
endfunction()

# qv_test(<area> SOURCES ... DEPENDS ...) builds test_<area> from tests/<area>/
# with the shared test main; ctest runs it once, on SQLite and on PostgreSQL.
function(qv_test area)
  cmake_parse_arguments(A "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(test_${area} ${A_SOURCES})
  target_link_libraries(test_${area} PRIVATE qv_testsupport ${A_DEPENDS})
  target_precompile_headers(test_${area} PRIVATE ${QV_WIDGET_PCH_HEADERS} <QTest>)
  add_test(NAME ${area} COMMAND test_${area})
  set_tests_properties(${area} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QV_TEST_ARTEFACTS=${PROJECT_BINARY_DIR}/artefacts"
    TIMEOUT 900)
endfunction()
