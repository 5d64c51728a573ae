// The simulated terminal's operation log and the reader's place in it.
#include "SimOpLog.h"

#include "link/Frame.h"

#include <algorithm>

namespace termsim {

namespace {
// Serves the operation log in batches: a request's flag first moves or keeps the reader's place,
// then the reply is built from a count byte and fixed-size entries. The place stays in the shared
// OpLogState between requests, so flag 0 depends on the batch answered before it. An entry is 5
// bytes of user id and 4 of seconds, high byte first, then 64 of zero-padded text, 73 in all.
constexpr int kEntrySize = 73;
constexpr int kTextSize = 64;

QByteArray entryBytes(const SimLogEntry& e) {
    QByteArray b;
    for (int shift = 32; shift >= 0; shift -= 8)
        b += char((e.userId >> shift) & 0xFF);
    for (int shift = 24; shift >= 0; shift -= 8)
        b += char((e.seconds >> shift) & 0xFF);
    b += e.text.left(kTextSize);
    b.append(kEntrySize - b.size(), '\0');
    return b;
}
} // namespace

void InstallOpLogHandlers(Terminal& terminal, std::shared_ptr<OpLogState> state) {
    terminal.setHandler(polldesk::Cmd::DownloadOperationLog, [state](Terminal&, const Request& r) {
        if (r.data.size() != 2) return Response::fail();
        const auto flag = static_cast<uint8_t>(r.data[0]);
        const int wanted = std::min<int>(static_cast<uint8_t>(r.data[1]), 8);
        if (flag == 1) {
            state->batchStart = 0;
            state->batchCount = 0;
        } else if (flag == 0) {
            state->batchStart += state->batchCount;
            state->batchCount = 0;
        } else if (flag != 0x10) {
            return Response::fail();
        }
        const int total = static_cast<int>(state->entries.size());
        // A repeat ignores the count it asks for and keeps the stored one. With 10 entries, asking
        // for 8 gives 8, flag 0 then moves to 8 and gives 2, and another flag 0 gives none.
        if (flag != 0x10) state->batchCount = std::clamp(total - state->batchStart, 0, wanted);
        QByteArray data(1, char(state->countOverride >= 0 ? state->countOverride : state->batchCount));
        for (int i = 0; i < state->batchCount; ++i)
            data += entryBytes(state->entries[static_cast<size_t>(state->batchStart + i)]);
        Response resp = Response::ok(data);
        resp.code = 0xC0;
        if (state->served) state->served(flag);
        return resp;
    });
}

} // namespace termsim
