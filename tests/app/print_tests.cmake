# Printing tests: the Qt adapter into real PDF files, the printer choice, and real printing
# through a private CUPS scheduler with a cups-pdf queue.
set(XTAL_PRINT_APP_DIR ${CMAKE_CURRENT_LIST_DIR}/../../src/app)

find_program(XTAL_PDFTOTEXT pdftotext)
find_program(XTAL_PDFTOPPM pdftoppm)
if(NOT XTAL_PDFTOTEXT OR NOT XTAL_PDFTOPPM)
  message(WARNING "poppler-utils not found: the printing tests are not built")
  return()
endif()

# The adapter is built straight into each test: the tests need none of the window.
function(xtal_print_test name)
  add_executable(${name}
    ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp
    ${CMAKE_CURRENT_LIST_DIR}/print_test_support.cpp
    ${XTAL_PRINT_APP_DIR}/qt_printer.cpp
    ${XTAL_PRINT_APP_DIR}/app_fonts.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${XTAL_PRINT_APP_DIR} ${CMAKE_CURRENT_LIST_DIR})
  # The queue module loads libcups itself when it first prints; not linking it tests that.
  target_link_libraries(${name} PRIVATE xtal_report xtal_print Qt6::Widgets Qt6::PrintSupport
    Qt6::Test)
endfunction()

# No system printer may leak into these: the print service is a socket that does not exist.
set(XTAL_PRINT_NO_CUPS_ENV
  QT_QPA_PLATFORM=offscreen
  CUPS_SERVER=${CMAKE_CURRENT_BINARY_DIR}/no-cups-here.sock)
set(XTAL_PRINT_ENV_UNSET "PRINTER=unset:" "LPDEST=unset:")

xtal_print_test(print_pdf_test)
add_test(NAME print_pdf_test COMMAND print_pdf_test)
set_tests_properties(print_pdf_test PROPERTIES
  LABELS ui
  TIMEOUT 180
  ENVIRONMENT "${XTAL_PRINT_NO_CUPS_ENV}"
  ENVIRONMENT_MODIFICATION "${XTAL_PRINT_ENV_UNSET}")

xtal_print_test(print_no_printer_test)
add_test(NAME print_no_printer_test COMMAND print_no_printer_test)
set_tests_properties(print_no_printer_test PROPERTIES
  LABELS ui
  TIMEOUT 60
  ENVIRONMENT "${XTAL_PRINT_NO_CUPS_ENV}"
  ENVIRONMENT_MODIFICATION "${XTAL_PRINT_ENV_UNSET}")

# Needs root (cupsd, the cups-pdf backend); the helper exits 77 where it cannot run.
xtal_print_test(print_cups_test)
add_test(NAME print_cups_test
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/cups_helper.sh $<TARGET_FILE:print_cups_test>)
set_tests_properties(print_cups_test PROPERTIES
  LABELS ui
  TIMEOUT 240
  SKIP_RETURN_CODE 77
  RUN_SERIAL TRUE
  ENVIRONMENT QT_QPA_PLATFORM=offscreen
  ENVIRONMENT_MODIFICATION "${XTAL_PRINT_ENV_UNSET}")

# A library named libcups.so.2 that has none of libcups' functions, found before the real one.
add_library(xtal_no_cups_stub SHARED ${CMAKE_CURRENT_LIST_DIR}/no_cups_stub.cpp)
set_target_properties(xtal_no_cups_stub PROPERTIES
  OUTPUT_NAME cups
  SOVERSION 2
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/no-cups-lib)
xtal_print_test(print_without_cups_test)
add_dependencies(print_without_cups_test xtal_no_cups_stub)
add_test(NAME print_without_cups_test COMMAND print_without_cups_test)
set_tests_properties(print_without_cups_test PROPERTIES
  LABELS ui
  TIMEOUT 60
  ENVIRONMENT "${XTAL_PRINT_NO_CUPS_ENV};LD_LIBRARY_PATH=${CMAKE_CURRENT_BINARY_DIR}/no-cups-lib"
  ENVIRONMENT_MODIFICATION "${XTAL_PRINT_ENV_UNSET}")
