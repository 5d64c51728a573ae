// Test main shared by every test executable: a QApplication on the offscreen platform, so tests
// of windows and sockets run without a display.
#include <QApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime of GCC up to 13 tracks the thread-local blocks of libraries loaded at run
// time through __tls_get_addr, and takes a block that starts 16 bytes into a page for one with the
// header of a pre-2.25 glibc: it reads the two words before it (here the allocator's own chunk
// header) as the block's address and size. The leak check at exit then scans that made-up range and
// its tracer dies on a segmentation fault after every test passed. libjpeg-turbo, which Qt's JPEG
// plugin loads, keeps its SIMD choice in such a block, so any test that reads or writes a JPEG can
// hit it, depending only on where the allocator happens to place those eight bytes. Without the
// interception the leak check no longer counts those blocks as roots: a heap block that only a
// thread-local variable of such a library points to would be reported as a leak, a false report
// rather than a missed one. A setting in ASAN_OPTIONS still wins over this default.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
