# One target per USB-disk file parser, all from one source: the records, both user files and the
# templates. The parser's source is compiled in for the fuzzer's coverage; the rest of the core is
# linked.
foreach(kind Records Users28 Users82 Templates)
  string(TOLOWER ${kind} name)
  add_executable(fuzz_usb_${name}
    ${CMAKE_CURRENT_LIST_DIR}/fuzz_usb_file.cpp
    ${CMAKE_SOURCE_DIR}/polldesk/core/usbdisk/UsbFiles.cpp
  )
  target_compile_definitions(fuzz_usb_${name} PRIVATE USB_FILE_KIND=${kind})
  target_link_libraries(fuzz_usb_${name} PRIVATE polldesk_core)
  target_compile_options(fuzz_usb_${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer -g)
  target_link_options(fuzz_usb_${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-omit-frame-pointer -g)
endforeach()
