// Serial ports addressed by COM number, mapped to Linux devices, with the five operations links use.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace platform {

// Serial ports addressed by number, with the five operations the terminal links rely on.
// Port n is the device /dev/ttyS<n-1> unless setComDevice() names another device for it
// (the settings file does so for pseudo-terminals and USB adapters).
namespace serial {

enum BaudCode { Baud9600 = 12, Baud57600 = 15 };
enum LineMode { Mode8N1 = 3 };
enum FlushMode { FlushInput = 0 };

void setComDevice(int port, const QString& device);
void clearComDevices();
QString comDevicePath(int port);

// The ports to search for a terminal, in search order: the numbers named in the settings
// (ascending), then the system's serial ports that have a number (/dev/ttyS<k> is k + 1).
QList<int> listComPorts();
// Tests replace the system's list; nullptr restores it.
void setComPortLister(std::function<QList<int>()> lister);

// 0 = opened / set; non-zero = failure. Opening discards input the line still held.
int sio_open(int port);
int sio_ioctl(int port, int baudCode, int mode);
// Returns at once with the number of bytes read, 0 or less when nothing has arrived.
int sio_read(int port, char* buffer, int maximum);
int sio_write(int port, const char* buffer, int count);
// Discards the bytes received and not read yet (FlushInput).
int sio_flush(int port, int mode);
int sio_close(int port);

} // namespace serial
} // namespace platform
