// How a server plans the long reads of ReadRows.
#pragma once

namespace tallydb {

// A server plans the statement of ReadRows for its first rows (a report shows its first page while
// the rest is read). While an object of this class lives, reads of the same thread are planned for
// every row read once instead (an export): a wide range is then read straight through and sorted
// rather than reached row by row through an index; the SQLite file is read through a map of its
// pages.
class WholeResultReads {
public:
    WholeResultReads();
    ~WholeResultReads();
    WholeResultReads(const WholeResultReads&) = delete;
    WholeResultReads& operator=(const WholeResultReads&) = delete;

    // True while one lives on this thread.
    static bool active();

private:
    bool outer_;
};

} // namespace tallydb
