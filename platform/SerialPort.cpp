// Serial ports addressed by COM number, mapped to Linux devices, with the five operations links use.
#include "SerialPort.h"

#include <QDir>
#include <QMap>
#include <QSerialPortInfo>
#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace platform::serial {

namespace {
// Turns port numbers into device paths and keeps one descriptor per open port, which the read,
// write, flush and setup calls look up by number. A caller opens a port first, then sets its
// speed, since opening leaves the line settings as they were. Device names and open descriptors
// are separate maps, so renaming a port's device does not affect a descriptor already open.
QMap<int, QString>& devices() {
    static QMap<int, QString> map;
    return map;
}
QMap<int, int>& openPorts() { // port number -> file descriptor
    static QMap<int, int> map;
    return map;
}
std::function<QList<int>()>& lister() {
    static std::function<QList<int>()> fn;
    return fn;
}
} // namespace

void setComDevice(int port, const QString& device) { devices()[port] = device; }
void clearComDevices() { devices().clear(); }

QString comDevicePath(int port) {
    if (devices().contains(port))
        return devices().value(port);
    return QStringLiteral("/dev/ttyS%1").arg(port - 1);
}

QList<int> listComPorts() {
    if (lister())
        return lister()();
    QList<int> ports = devices().keys();
    static const QRegularExpression ttyS(QStringLiteral("^ttyS(\\d+)$"));
    QList<int> system;
    for (const auto& info : QSerialPortInfo::availablePorts()) {
        const auto m = ttyS.match(info.portName());
        if (m.hasMatch()) {
            const int n = m.captured(1).toInt() + 1;
            // A number the settings name is in the list already and must not appear twice. ttyS0
            // counts as 1.
            if (!devices().contains(n))
                system << n;
        }
    }
    // Only the system's part is sorted, so settings ports stay in front: 7 from the settings with
    // 1 and 3 from the system gives 7, 1, 3.
    std::sort(system.begin(), system.end());
    return ports + system;
}

void setComPortLister(std::function<QList<int>()> fn) { lister() = std::move(fn); }

int sio_open(int port) {
    // A second open would overwrite the stored descriptor and leak the first.
    if (openPorts().contains(port))
        return -1;
    const QByteArray path = QFile::encodeName(comDevicePath(port));
    // O_NOCTTY keeps the device from becoming the program's controlling terminal; O_NONBLOCK keeps
    // open from waiting for a carrier and lets sio_read return at once.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Bytes of a reply that a killed program never read would otherwise answer the next request.
    tcflush(fd, TCIFLUSH);
    openPorts().insert(port, fd);
    return 0;
}

int sio_flush(int port, int mode) {
    const int fd = openPorts().value(port, -1);
    if (fd < 0 || mode != FlushInput)
        return -1;
    return tcflush(fd, TCIFLUSH) == 0 ? 0 : -1;
}

int sio_ioctl(int port, int baudCode, int mode) {
    const int fd = openPorts().value(port, -1);
    if (fd < 0 || mode != Mode8N1)
        return -1;
    speed_t speed;
    switch (baudCode) {
    case Baud9600:
        speed = B9600;
        break;
    case Baud57600:
        speed = B57600;
        break;
    default:
        return -1;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return -1;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // The character size is a bit field, so it is cleared before CS8 is set; the other two flags
    // go for one stop bit and no parity.
    tio.c_cflag &= ~(CSTOPB | PARENB | CSIZE);
    tio.c_cflag |= CS8;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tcsetattr(fd, TCSANOW, &tio) == 0 ? 0 : -1;
}

int sio_read(int port, char* buffer, int maximum) {
    const int fd = openPorts().value(port, -1);
    if (fd < 0 || maximum <= 0)
        return -1;
    const ssize_t n = ::read(fd, buffer, static_cast<size_t>(maximum));
    // An empty queue makes the non-blocking read fail with EAGAIN, which becomes 0; -1 is left for
    // a port not open or a maximum below 1.
    return n < 0 ? 0 : static_cast<int>(n);
}

int sio_write(int port, const char* buffer, int count) {
    const int fd = openPorts().value(port, -1);
    if (fd < 0)
        return -1;
    int done = 0;
    // Counts over the whole call; progress does not reset it.
    int stalls = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, buffer + done, static_cast<size_t>(count - done));
        if (n < 0) {
            // A full output queue drains at the line's speed; give up after about two seconds.
            if ((errno == EAGAIN || errno == EINTR) && ++stalls < 2000) {
                usleep(1000);
                continue;
            }
            return -1;
        }
        done += static_cast<int>(n);
    }
    return done;
}

int sio_close(int port) {
    const int fd = openPorts().value(port, -1);
    if (fd < 0)
        return -1;
    openPorts().remove(port);
    ::close(fd);
    return 0;
}

} // namespace platform::serial
