// The simulated terminal: request frames in, command handlers, reply frames out.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace termsim {

// A request frame as the terminal received it.
struct Request {
    uint32_t deviceId = 0;
    uint8_t code = 0;
    QByteArray data;
};

// What a command handler answers: status and data of the reply (code = command + 0x80), or no
// answer at all.
struct Response {
    uint8_t status = 0;
    QByteArray data;
    bool silent = false;
    int code = -1; // >= 0: the reply code, for a command that is not answered with its own + 0x80
    static Response ok(QByteArray d = {}) { return Response{0, std::move(d), false, -1}; }
    static Response fail(uint8_t status = 1) { return Response{status, {}, false, -1}; }
    static Response none() { return Response{0, {}, true, -1}; }
};

// One scripted misbehaviour, applied to the next reply. Fields combine.
struct Fault {
    bool noAnswer = false;
    int delayMs = 0;            // pause before anything is sent
    int busyFrames = 0;         // busy frames (0xDF) sent first, each its own write
    int busyPauseMs = 0;        // pause after each busy frame
    bool busyJoined = false;    // the last busy frame and the first bytes of the reply in one write
    bool badChecksum = false;
    int status = -1;            // >= 0 replaces the reply's status byte
    int splitParts = 1;         // the reply in this many writes
    int splitPauseMs = 0;       // pause between those writes
    QByteArray garbage;         // bytes before the start byte, in the same write
    int extraBytes = 0;         // bytes after the frame, beyond its declared length
    int declaredLength = -1;    // >= 0 replaces the data length in the header
    int replyCode = -1;         // >= 0 replaces the reply code
    int sendBytes = -1;         // >= 0: send only the first bytes of the reply
    bool disconnect = false;    // close the connection after the writes
    QByteArray leading;         // sent first, in its own write (say, a reply to another request)
    int registerAtMs = -1;      // >= 0: a registration frame (0xB8) sent unasked this long after the
                                // request came, among the other writes
    bool answerMeanwhile = false; // what follows the busy frames goes out on its own clock: a
                                  // registration query (0x38) that comes meanwhile is answered
                                  // first, any other request only after it
};

// One write of the terminal, after a pause.
struct Write {
    int pauseBeforeMs = 0;
    QByteArray bytes;
    bool closeAfter = false;
    bool meanwhile = false; // this write and those after it do not hold up a registration query
};

// A simulated attendance terminal: its state and one handler per command code. Transports feed
// it request frames; it is safe to use from the transport thread and the test thread at once.
class Terminal {
public:
    using Handler = std::function<Response(Terminal&, const Request&)>;

    explicit Terminal(uint32_t deviceId = 1);

    uint32_t deviceId() const;
    void setDeviceId(uint32_t id);

    // Registers (or replaces) the handler of a command code.
    void setHandler(uint8_t code, Handler handler);

    // Queues a fault for the next reply; `forCode` >= 0 applies it only to replies of that command.
    void pushFault(const Fault& fault, int forCode = -1);
    void clearFaults();

    // Answers one request frame with the writes to make; empty when the terminal stays silent.
    std::vector<Write> handle(const QByteArray& frame);

    // Requests received so far (code and data), for assertions.
    std::vector<Request> received() const;
    int receivedCount(uint8_t code) const;

    // The state lock; handlers run with it held, tests take it to read or change state.
    std::recursive_mutex& mutex() { return mutex_; }

    // The 6 data bytes of the registration frame (answer to 0x38).
    QByteArray registrationData;
    // The registration frame as the terminal sends it, asked or not.
    QByteArray registrationFrame() const;

private:
    mutable std::recursive_mutex mutex_;
    uint32_t deviceId_;
    std::map<uint8_t, Handler> handlers_;
    std::deque<std::pair<int, Fault>> faults_;
    std::vector<Request> received_;
};

// Parses the request frame at the start of `bytes`; false when it is not a whole, valid request.
bool ParseRequest(const QByteArray& bytes, Request* out);

} // namespace termsim
