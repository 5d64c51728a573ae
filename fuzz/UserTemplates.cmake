# The user-record parsers and builders, and the template-file reader. The sources they test are
# compiled into the targets so that they carry the fuzzer's coverage instrumentation; the rest of the
# core is linked.
set(TALLY_CORE_DIR ${CMAKE_SOURCE_DIR}/polldesk/core)
set(TALLY_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer -g)

add_executable(fuzz_user_records
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_user_records.cpp
  ${TALLY_CORE_DIR}/users/UserRecords.cpp
  ${TALLY_CORE_DIR}/users/PasswordField.cpp
  ${TALLY_CORE_DIR}/terminal/TextEncoding.cpp
)
target_link_libraries(fuzz_user_records PRIVATE polldesk_core)
target_compile_options(fuzz_user_records PRIVATE ${TALLY_FUZZ_FLAGS})
target_link_options(fuzz_user_records PRIVATE ${TALLY_FUZZ_FLAGS})

add_executable(fuzz_template_file
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_template_file.cpp
  ${CMAKE_SOURCE_DIR}/fingerprint/TemplateFile.cpp
  ${CMAKE_SOURCE_DIR}/fingerprint/QltScanner.cpp
)
target_include_directories(fuzz_template_file PRIVATE ${CMAKE_SOURCE_DIR}/fingerprint)
target_link_libraries(fuzz_template_file PRIVATE platform Qt6::Core)
target_compile_options(fuzz_template_file PRIVATE ${TALLY_FUZZ_FLAGS})
target_link_options(fuzz_template_file PRIVATE ${TALLY_FUZZ_FLAGS})
