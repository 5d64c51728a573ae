// The simulated terminal's users and templates in all three record sizes.
#pragma once

#include "SimTerminal.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace termsim {

// A user as the simulated terminal keeps it, whatever record size it travels in.
struct SimUser {
    uint64_t id = 0;
    std::array<uint8_t, 3> password{0xFF, 0xFF, 0xFF}; // the password field as on the wire
    bool hasCard = false;
    uint32_t card = 0;
    QByteArray name; // bytes as the terminal keeps them, at most 64
    uint8_t dept = 0;
    uint8_t group = 0;
    uint8_t attMode = 0;
    uint8_t auth = 0x40;
    std::map<int, QByteArray> templates; // finger 1..10 -> 338 bytes

    // Bit n-1 set for every finger n with a template.
    uint16_t fingerMask() const;
};

// The kinds of user record: their size and codes.
enum class SimRecordKind { Rec27, Rec30, Rec84 };

// The record of a user as a terminal of that kind sends it.
QByteArray EncodeSimUser(const SimUser& user, SimRecordKind kind);

// The terminal's users and the commands on them: the batch downloads (0x42, 0x72, 0x22) and
// uploads (0x43, 0x73, 0x23) of all three record sizes, templates (0x44, 0x45) and deletion (0x4C).
// State is guarded by the terminal's lock.
class SimUsers {
public:
    // Installs the handlers on `terminal`; this object must outlive its use there.
    explicit SimUsers(Terminal& terminal);

    // Adds or replaces a user (by id); order of first addition is the order of the downloads.
    void add(const SimUser& user);
    std::vector<SimUser> users() const;
    // The user with this id, or a user with id 0 and `found` false.
    SimUser user(uint64_t id, bool* found = nullptr) const;
    void clear();

    // Answers 0x3C with counters taken from the users: users, templates, passwords, cards, and no
    // records. (A terminal that also keeps records answers it from its record store instead.)
    void InstallCounters();

    // Misbehaviour:
    // Uploads store every user but these; a batch holding one answers status 2 with the mask of the
    // stored records.
    std::set<uint64_t> refuseUpload;
    // Uploads answer status 1 (the whole batch failed) and store nothing.
    bool failUploads = false;
    // Download batches (0 = the one asked with 0x01) whose first reply holds one record fewer than
    // asked, and whose first reply is sent with a broken checksum.
    std::set<int> shortBatches;
    std::set<int> damagedBatches;
    // Templates whose download or upload is answered with status 1.
    std::set<std::pair<uint64_t, int>> failTemplates;
    // Deletions answered with status 1 although they took effect.
    bool deleteStatusOne = false;
    // Users whose deletion is refused: answered with status 1, the user stays.
    std::set<uint64_t> refuseDelete;

    // What the PC sent.
    std::vector<QByteArray> uploadBatches; // data of every upload frame
    int deleteCount = 0;

private:
    Response download(Terminal& t, SimRecordKind kind, const Request& req);
    Response upload(SimRecordKind kind, const Request& req);
    Response downloadTemplate(const Request& req);
    Response uploadTemplate(const Request& req);
    Response remove(const Request& req);

    Terminal& terminal_;
    std::vector<SimUser> users_;
    int batch_ = -1;
    int batchStart_ = 0;
    int batchCount_ = 0;
    std::set<int> shortServed_;
    std::set<int> damagedServed_;
};

} // namespace termsim
