// Runs one command over every checked terminal, opening and closing each link, with busy and stop.
#pragma once

#include "app/CoreHost.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace polldesk {

// The command step of a run or of a single-terminal command: works on the terminal of list item
// `item` while its link is open; true marks the item online.
using TerminalStep = std::function<bool(int item, const QString& caption, int64_t deviceId)>;

// The parameters of one command run over the checked terminals.
struct TCommandRun {
    TerminalStep step;
    // Read the model first (`GetDeviceModelCached`), and then the basic parameters.
    bool readModel = false;
    bool readParams = false;
    // A model feature the step needs (0: none): a terminal whose model lacks it gets the `Msg99`
    // line and is skipped with its online mark unchanged.
    int feature = 0;
    // The confirmation's default button: OK, or Cancel.
    bool defaultOk = true;
    // Progress bar: one step per terminal, or left to the transfer (maximum 0).
    bool perTerminalProgress = true;
    // Shown once before the loop / after the caption of each terminal (empty: none) / at the end.
    QString startText;
    QString perTerminalText;
    // The per-terminal text goes before the caption (else after it).
    bool perTerminalTextFirst = false;
    QString endText;
    // The Stop button can end the run.
    bool stoppable = true;
    // Runs started from the ribbon lock the window; those of a modal dialog do not.
    bool lockWindow = true;
    // Runs once the window is unlocked again.
    std::function<void()> after;
};

// One walk over the terminal list, the loop shared by the command run and the timers' passes. For
// each item (checked ones only, or all): the per-terminal text in the status bar (and the memo),
// fill, open (failure: the `Msg42` line when the memo is kept, offline), the model and parameter
// reads, the step, close, the mark. A stoppable walk ends as soon as the busy flag is cleared.
struct TTerminalWalk {
    TerminalStep step;
    bool readModel = false;
    bool readParams = false;
    int feature = 0;
    bool checkedOnly = true;
    bool perTerminalProgress = true;
    QString perTerminalText;
    bool perTerminalTextFirst = false;
    // The per-terminal text and the unreachable terminal's line also go to the memo.
    bool perTerminalMemo = true;
    bool stoppable = true;
    // Runs after the step's mark, with the link still open (the monitor's status poll).
    std::function<void(int item, int64_t deviceId)> afterStep;
};
void WalkTerminals(CoreHost& host, const TTerminalWalk& walk);

// The command run: the "none checked" box, the confirmation with the checked captions, then the
// checked items in list order, each filled into the current terminal, opened, treated by the step,
// closed and marked online or offline. The end steps (busy flag cleared, Stop disabled, window
// unlocked) happen in any case. False when nothing ran (none checked, or Cancel).
bool CommandRun(CoreHost& host, const TCommandRun& run);

// The single-terminal command on list item `item` (the selected one): fill, open (failure: the
// `Msg42` line, offline), the step, close, mark by its result. The busy flag is held while the link
// is open, so no timer pass starts meanwhile; the window is not locked and Stop stays off.
// `markOnOpen`: the item is marked online as soon as its link opens.
bool SingleTerminalCommand(CoreHost& host, int item, const TerminalStep& step, bool markOnOpen = false);

// Holds the busy flag for a scope and gives it back as it found it.
class BusyGuard {
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

private:
    uint8_t previous_;
};

// The "Message" text of `key`.
QString MessageText(const char* key, const char* def);

} // namespace polldesk
