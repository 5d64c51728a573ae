# The readers of terminal data that had no target of their own: the replies beyond the frame, the
# server's hand-off after assembly, the code-page conversions of terminal texts and the INI files.
# The sources they test are compiled into the targets for the fuzzer's coverage; the rest of the core
# is linked.
set(TALLY_CORE_DIR ${CMAKE_SOURCE_DIR}/polldesk/core)
set(TALLY_DATA_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer -g)

function(tally_data_fuzz name)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp ${ARGN})
  target_include_directories(${name} PRIVATE ${TALLY_CORE_DIR})
  target_link_libraries(${name} PRIVATE polldesk_core)
  target_compile_options(${name} PRIVATE ${TALLY_DATA_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${TALLY_DATA_FUZZ_FLAGS})
endfunction()

tally_data_fuzz(fuzz_terminal_replies
  ${TALLY_CORE_DIR}/terminal/Identity.cpp ${TALLY_CORE_DIR}/terminal/TermMessages.cpp ${TALLY_CORE_DIR}/terminal/NetParams.cpp
  ${TALLY_CORE_DIR}/terminal/ParamBlocks.cpp ${TALLY_CORE_DIR}/terminal/ExtParams.cpp ${TALLY_CORE_DIR}/records/RecordStore.cpp
  ${TALLY_CORE_DIR}/records/OperationLog.cpp ${TALLY_CORE_DIR}/terminal/AttPhotos.cpp ${TALLY_CORE_DIR}/records/AttRecord.cpp
  ${TALLY_CORE_DIR}/terminal/Schedules.cpp ${TALLY_CORE_DIR}/terminal/BasicCommands.cpp)
tally_data_fuzz(fuzz_server_handoff ${TALLY_CORE_DIR}/link/ServerHandoff.cpp)
tally_data_fuzz(fuzz_terminal_names ${TALLY_CORE_DIR}/terminal/TextEncoding.cpp
  ${CMAKE_SOURCE_DIR}/polldesk/codepage/GbkBig5.cpp)
tally_data_fuzz(fuzz_settings_files ${CMAKE_SOURCE_DIR}/platform/IniFile.cpp ${TALLY_CORE_DIR}/app/SettingsFile.cpp
  ${TALLY_CORE_DIR}/terminal/MachineInfoFile.cpp ${TALLY_CORE_DIR}/app/LangText.cpp)
target_include_directories(fuzz_terminal_names PRIVATE ${CMAKE_SOURCE_DIR}/polldesk/codepage)
set_target_properties(fuzz_server_handoff PROPERTIES AUTOMOC OFF) # the core library carries its meta-object code
