# Help window test: the viewer source built straight into the test over the help book reader,
# run on the committed CHM fixtures.
set(XTAL_HELP_VIEWER_DIR ${CMAKE_CURRENT_LIST_DIR}/../../src/app)
add_executable(help_viewer_test
  ${CMAKE_CURRENT_LIST_DIR}/help_viewer_test.cpp
  ${XTAL_HELP_VIEWER_DIR}/help_viewer.cpp
  ${XTAL_HELP_VIEWER_DIR}/help_viewer.h)
set_target_properties(help_viewer_test PROPERTIES AUTOMOC ON)
target_include_directories(help_viewer_test PRIVATE ${XTAL_HELP_VIEWER_DIR})
target_link_libraries(help_viewer_test PRIVATE xtal_help Qt6::Widgets Qt6::Test)
target_compile_definitions(help_viewer_test PRIVATE
  XTAL_HELP_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/../data/help")
add_test(NAME help_viewer_test COMMAND help_viewer_test)
set_tests_properties(help_viewer_test PROPERTIES
  LABELS ui
  TIMEOUT 60
  ENVIRONMENT QT_QPA_PLATFORM=offscreen)
