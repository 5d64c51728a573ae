# The server connection's frame assembly, fed arbitrary bytes in arbitrary pieces. The sources it
# tests are compiled into the target so that they carry the fuzzer's coverage instrumentation; the
# rest of the core (the link that holds the current peer) is linked.
set(TALLY_CORE_DIR ${CMAKE_SOURCE_DIR}/polldesk/core)
add_executable(fuzz_server_assembly
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_server_assembly.cpp
  ${TALLY_CORE_DIR}/link/ServerFrames.cpp
  ${TALLY_CORE_DIR}/link/PeerInfo.cpp
  ${TALLY_CORE_DIR}/link/CRC16.cpp
)
target_include_directories(fuzz_server_assembly PRIVATE ${TALLY_CORE_DIR})
target_link_libraries(fuzz_server_assembly PRIVATE polldesk_core)
target_compile_options(fuzz_server_assembly PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer)
target_link_options(fuzz_server_assembly PRIVATE -fsanitize=fuzzer,address,undefined)
