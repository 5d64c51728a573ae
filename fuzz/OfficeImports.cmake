# The import parsers of the attendance office program: the text files of the record and employee
# imports, and the spreadsheet readers. The sources they test are compiled into the targets.
set(TALLY_OFFICE_DIR ${CMAKE_SOURCE_DIR}/rotaworks/office)
set(TALLY_IMPORT_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer -g)
find_package(ZLIB REQUIRED)

function(tally_office_fuzz name)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${ARGN})
  target_include_directories(${name} PRIVATE ${TALLY_OFFICE_DIR})
  target_link_libraries(${name} PRIVATE rotaworks_office platform Qt6::Core Qt6::Sql ZLIB::ZLIB)
  target_compile_options(${name} PRIVATE ${TALLY_IMPORT_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${TALLY_IMPORT_FUZZ_FLAGS})
endfunction()

set(TALLY_TEXT_IMPORT ${TALLY_OFFICE_DIR}/imports/ImportText.cpp ${TALLY_OFFICE_DIR}/imports/RecordImport.cpp
  ${TALLY_OFFICE_DIR}/imports/EmployeeImport.cpp)
tally_office_fuzz(fuzz_record_file ${TALLY_TEXT_IMPORT})
tally_office_fuzz(fuzz_employee_file ${TALLY_TEXT_IMPORT})
tally_office_fuzz(fuzz_xlsx_sheet ${TALLY_OFFICE_DIR}/imports/SheetRead.cpp)
tally_office_fuzz(fuzz_xls_sheet ${TALLY_OFFICE_DIR}/imports/SheetRead.cpp)
# The legacy reader runs as the process beside the target, as beside the programs.
add_dependencies(fuzz_xls_sheet xlscells)
