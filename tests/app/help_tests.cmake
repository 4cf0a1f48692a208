# Help window test: the viewer source built straight into the test, run on the committed CHM fixtures.
find_path(XTAL_CHM_INCLUDE_DIR NAMES chm_lib.h)
find_library(XTAL_CHM_LIBRARY NAMES chm)
if(NOT XTAL_CHM_INCLUDE_DIR OR NOT XTAL_CHM_LIBRARY)
  message(WARNING "chmlib (libchm-dev) not found: help_viewer_test is not built")
else()
  set(XTAL_HELP_VIEWER_DIR ${CMAKE_CURRENT_LIST_DIR}/../../src/app)
  add_executable(help_viewer_test
    ${CMAKE_CURRENT_LIST_DIR}/help_viewer_test.cpp
    ${XTAL_HELP_VIEWER_DIR}/help_viewer.cpp
    ${XTAL_HELP_VIEWER_DIR}/help_viewer.h)
  set_target_properties(help_viewer_test PROPERTIES AUTOMOC ON)
  target_include_directories(help_viewer_test PRIVATE ${XTAL_HELP_VIEWER_DIR} ${XTAL_CHM_INCLUDE_DIR})
  target_link_libraries(help_viewer_test PRIVATE Qt6::Widgets Qt6::Test ${XTAL_CHM_LIBRARY})
  target_compile_definitions(help_viewer_test PRIVATE
    XTAL_HELP_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/../data/help")
  add_test(NAME help_viewer_test COMMAND help_viewer_test)
  set_tests_properties(help_viewer_test PROPERTIES
    LABELS ui
    TIMEOUT 60
    ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()
