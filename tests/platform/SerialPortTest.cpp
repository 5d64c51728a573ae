// Tests COM numbers mapped to devices and the port operations over a pseudo-terminal.
#include "SerialPort.h"

#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

using namespace platform::serial;

// The device table outlives a test, so it is cleared before and after. A number without an entry
// falls back to ttyS of one less, as 7 gives ttyS6.
TEST(SerialPort, PortNumbersMapToDevices) {
    clearComDevices();
    EXPECT_EQ(comDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(comDevicePath(7), "/dev/ttyS6");
    setComDevice(7, "/dev/pts/9");
    EXPECT_EQ(comDevicePath(7), "/dev/pts/9");
    setComPortLister(nullptr);
    EXPECT_EQ(listComPorts().value(0), 7); // ports named in the settings are searched first
    clearComDevices();
}

TEST(SerialPort, OperationsOverPseudoTerminal) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    setComDevice(5, QString::fromLocal8Bit(name));
    ASSERT_EQ(sio_open(5), 0);
    EXPECT_NE(sio_open(5), 0); // already open
    EXPECT_EQ(sio_ioctl(5, Baud57600, Mode8N1), 0);
    // An unknown baud code must be refused even though the port is open and the mode is valid.
    EXPECT_NE(sio_ioctl(5, 99, Mode8N1), 0);
    char buf[16];
    EXPECT_LE(sio_read(5, buf, sizeof buf), 0); // nothing arrived: returns at once
    ASSERT_EQ(::write(master, "\xA5\x01", 2), 2);
    int got = 0;
    // Bytes cross the pseudo-terminal with some delay, so the read is retried up to 100 times, 1
    // ms apart, until one returns data.
    for (int i = 0; i < 100 && got <= 0; ++i) {
        QThread::msleep(1);
        got = sio_read(5, buf, sizeof buf);
    }
    ASSERT_EQ(got, 2);
    // Where char is signed, 0xA5 would compare as a negative number without the cast.
    EXPECT_EQ(uint8_t(buf[0]), 0xA5);
    EXPECT_EQ(sio_write(5, "\x01\x02\x03", 3), 3);
    QThread::msleep(5);
    EXPECT_EQ(::read(master, buf, sizeof buf), 3);
    EXPECT_EQ(sio_close(5), 0);
    EXPECT_NE(sio_close(5), 0);
    ::close(master);
    ::close(slave);
    clearComDevices();
}
