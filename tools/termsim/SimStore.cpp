// Short messages and compare photos of the simulated terminal.
#include "SimStore.h"

#include "link/Frame.h"

#include <algorithm>

namespace termsim {

namespace {

// Keeps short messages in fixed slots and compare photos in a list, and answers the commands that
// list, fetch, add and delete them. A message slot is free when its 5-byte user id is all FF;
// adding takes the first such slot and deleting restores that pattern. Photos are fetched in two
// stages: the list gives 9-byte entries, and an entry then serves as the key for downloading or
// deleting its photo. Both stages keep their place in the shared PhotoState, so kNext and kSame
// depend on earlier requests.
uint8_t byteAt(const QByteArray& d, int i) {
    return static_cast<uint8_t>(d[i]);
}

uint64_t userIdAt(const uint8_t* p) {
    uint64_t id = 0;
    for (int i = 0; i < 5; ++i)
        id = (id << 8) | p[i];
    return id;
}

// The same 9 bytes, id 5 and seconds 4, are sent in the list and compared as the key, so a change
// here alters both sides of the match.
QByteArray entryOf(const SimPhoto& p) {
    QByteArray e;
    for (int shift = 32; shift >= 0; shift -= 8)
        e += char((p.userId >> shift) & 0xFF);
    for (int shift = 24; shift >= 0; shift -= 8)
        e += char((p.seconds >> shift) & 0xFF);
    return e;
}

QByteArray bytesOf(const uint8_t* p, int n) {
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

constexpr uint8_t kFirst = 1;
constexpr uint8_t kNext = 0;
constexpr uint8_t kSame = 0x10;

} // namespace

MessageState::MessageState() {
    // An all-zero slot would count as used by user 0, so the free pattern has to be written first.
    for (int i = 0; i < kSlots; ++i)
        clear(i);
}

bool MessageState::used(int slot) const {
    return userIdAt(stored[static_cast<size_t>(slot)].data()) != 0xFFFFFFFFFFULL;
}

void MessageState::clear(int slot) {
    auto& s = stored[static_cast<size_t>(slot)];
    s.fill(0);
    // The test in used() needs only the first 5 bytes, but the index sends all 11, so a free slot
    // shows there as eleven FF bytes.
    std::fill(s.begin(), s.begin() + 11, 0xFF);
}

void InstallMessageHandlers(Terminal& terminal, std::shared_ptr<MessageState> state) {
    using namespace polldesk;
    terminal.setHandler(Cmd::ReadMessageIndex, [state](Terminal&, const Request& r) {
        if (!r.data.isEmpty()) return Response::fail();
        QByteArray index;
        // Free slots are sent too, so an entry's position in the index is its slot number.
        for (const auto& slot : state->stored)
            index += bytesOf(slot.data(), 11);
        return Response::ok(index);
    });
    terminal.setHandler(Cmd::ReadMessageText, [state](Terminal&, const Request& r) {
        if (r.data.size() != 1 || byteAt(r.data, 0) >= MessageState::kSlots ||
            !state->used(byteAt(r.data, 0)))
            return Response::fail();
        return Response::ok(bytesOf(state->stored[byteAt(r.data, 0)].data(), MessageState::kSlotSize));
    });
    terminal.setHandler(Cmd::AddMessage, [state](Terminal&, const Request& r) {
        // A message for user FFFFFFFFFF is refused, since its slot would still look free and the
        // next message would overwrite it.
        if (r.data.size() != MessageState::kSlotSize ||
            userIdAt(reinterpret_cast<const uint8_t*>(r.data.constData())) == 0xFFFFFFFFFFULL)
            return Response::fail();
        for (int slot = 0; slot < MessageState::kSlots; ++slot) {
            if (state->used(slot)) continue;
            std::copy(r.data.begin(), r.data.end(), state->stored[static_cast<size_t>(slot)].begin());
            return Response::ok();
        }
        return Response::fail(); // full
    });
    terminal.setHandler(Cmd::DeleteMessage, [state](Terminal&, const Request& r) {
        if (r.data.size() != 1) return Response::fail();
        const int slot = byteAt(r.data, 0);
        // Number 255 empties all slots. Deleting a slot that is already free also succeeds.
        if (slot == 255) {
            for (int i = 0; i < MessageState::kSlots; ++i)
                state->clear(i);
            return Response::ok();
        }
        if (slot >= MessageState::kSlots) return Response::fail();
        state->clear(slot);
        return Response::ok();
    });
}

void InstallPhotoHandlers(Terminal& terminal, std::shared_ptr<PhotoState> state) {
    using namespace polldesk;
    terminal.setHandler(Cmd::GetAttPicCount, [state](Terminal&, const Request& r) {
        if (!r.data.isEmpty()) return Response::fail();
        const auto n = static_cast<uint32_t>(state->photos.size());
        QByteArray d;
        d += char(n >> 16);
        d += char(n >> 8);
        d += char(n);
        return Response::ok(d);
    });
    terminal.setHandler(Cmd::DownloadAttPicInfo, [state](Terminal&, const Request& r) {
        if (r.data.size() != 2) return Response::fail();
        const uint8_t flag = byteAt(r.data, 0);
        const int asked = byteAt(r.data, 1);
        if (asked < 1 || asked > 50) return Response::fail();
        if (flag == kFirst) {
            state->listing = true;
            state->listStart = 0;
        } else if (flag == kNext && state->listing) {
            // Moves by the number of entries last sent. With 120 photos asked for 50 at a time,
            // the starts are 0, 50 and 100 with 50, 50 and 20 entries; the next start is 120 with
            // none.
            state->listStart += state->listCount;
        } else if (flag != kSame || !state->listing) {
            return Response::fail();
        }
        const int total = static_cast<int>(state->photos.size());
        state->listStart = std::min(state->listStart, total);
        state->listCount = std::min(asked, total - state->listStart);
        QByteArray d(1, char(state->listCount));
        for (int i = 0; i < state->listCount; ++i)
            d += entryOf(state->photos[static_cast<size_t>(state->listStart + i)]);
        if (state->served) state->served(Cmd::DownloadAttPicInfo);
        return Response::ok(d);
    });
    terminal.setHandler(Cmd::DownloadAttPic, [state](Terminal&, const Request& r) {
        if (r.data.size() != 10) return Response::fail();
        const uint8_t flag = byteAt(r.data, 0);
        const QByteArray key = r.data.mid(1);
        // If two photos share user and second, the first in the list is the one found.
        const auto found = std::find_if(state->photos.begin(), state->photos.end(),
                                        [&](const SimPhoto& p) { return entryOf(p) == key; });
        if (found == state->photos.end()) return Response::fail();
        const int index = static_cast<int>(found - state->photos.begin());
        // Going on or repeating needs the photo that kFirst last started; the key of another photo
        // is refused with those flags.
        if (flag == kFirst) {
            state->photo = index;
            state->chunkStart = 0;
            state->chunkLength = 0;
        } else if (flag == kNext && state->photo == index) {
            state->chunkStart += state->chunkLength;
        } else if (flag != kSame || state->photo != index) {
            return Response::fail();
        }
        const QByteArray& jpeg = found->jpeg;
        const int size = static_cast<int>(jpeg.size());
        state->chunkStart = std::min(state->chunkStart, size);
        // One reply byte is taken by the last-piece mark, hence kMaxReplyData - 1. The lower limit
        // of 1 keeps a chunkSize of 0 from stalling the download.
        state->chunkLength =
            std::min(std::clamp(state->chunkSize, 1, kMaxReplyData - 1), size - state->chunkStart);
        // A 250-byte photo in pieces of 100 has starts 0, 100 and 200, and the mark is 1 with the
        // final 50 bytes. An empty photo gives one empty piece marked last.
        const bool last = state->chunkStart + state->chunkLength >= size;
        if (state->served) state->served(Cmd::DownloadAttPic);
        return Response::ok(QByteArray(1, char(last ? 1 : 0)) +
                            jpeg.mid(state->chunkStart, state->chunkLength));
    });
    terminal.setHandler(Cmd::DeleteAttPic, [state](Terminal&, const Request& r) {
        if (r.data.size() != 9) return Response::fail();
        // Nine FF bytes remove all photos and succeed even on an empty list, while an unknown
        // single key is refused.
        if (r.data == QByteArray(9, char(0xFF))) {
            state->photos.clear();
        } else {
            const auto found = std::find_if(state->photos.begin(), state->photos.end(),
                                            [&](const SimPhoto& p) { return entryOf(p) == r.data; });
            if (found == state->photos.end()) return Response::fail();
            state->photos.erase(found);
        }
        // Erasing shifts the indexes, so the listing and the photo download must both start again
        // with kFirst.
        state->listing = false;
        state->photo = -1;
        return Response::ok();
    });
}

} // namespace termsim
