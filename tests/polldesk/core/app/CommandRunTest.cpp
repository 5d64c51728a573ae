// How the command run marks a terminal whose command failed: a stop by the operator, a failure that
// ends the run under AutoDisconnect, a run that cannot be stopped.
#include "app/CommandRun.h"
#include "link/LinkTestSupport.h"

using namespace polldesk;

namespace {
class CommandRunTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        BusyFlag = 0;
        ASSERT_TRUE(server.start());
        Settings.NETPort = server.port();
        for (const char* number : {"1", "2"}) {
            TerminalListItem item;
            item.caption = QString::fromLatin1(number) + "[T]";
            item.subItems[SubClientNumber] = number;
            item.subItems[SubDeviceId] = "1";
            item.subItems[SubLinkMode] = QString::number(LinkTcpClient);
            item.subItems[SubAddress] = "127.0.0.1";
            host.terminals.push_back(item);
        }
    }
    termsim::TcpServer server{terminal};
};

enum class Failure { Plain, OperatorStop, AutoDisconnect };
struct MarkCase {
    Failure failure;
    bool stoppable;
    int firstImage;  // image of the terminal whose command failed
    int steps;       // terminals treated
    bool endedEarly; // the run ended with "结束当前操作"
};
const MarkCase kCases[] = {
    {Failure::Plain, true, ImageOffline, 2, false},
    {Failure::OperatorStop, true, ImageOnline, 1, true},
    {Failure::AutoDisconnect, true, ImageOnline, 1, true},
    {Failure::Plain, false, ImageOffline, 2, false},
};
} // namespace

TEST_F(CommandRunTest, FailedCommandIsMarkedByWhatEndedIt) {
    for (const MarkCase& c : kCases) {
        host.infoLines.clear();
        for (auto& item : host.terminals)
            item.image = ImageOffline;
        int steps = 0;
        TCommandRun run;
        run.stoppable = c.stoppable;
        run.endText = "done";
        run.step = [&](int, const QString&, int64_t) {
            ++steps;
            // A transfer under AutoDisconnect clears the busy flag at its first failure.
            if (c.failure != Failure::Plain) BusyFlag = 0;
            return false;
        };
        ASSERT_TRUE(CommandRun(host, run));
        EXPECT_EQ(host.terminals[0].image, c.firstImage) << int(c.failure);
        EXPECT_EQ(steps, c.steps) << int(c.failure);
        EXPECT_EQ(host.statusText, c.endedEarly ? "结束当前操作" : "done") << int(c.failure);
        EXPECT_EQ(BusyFlag, 0);
        EXPECT_FALSE(host.windowLocked);
        EXPECT_FALSE(host.stopEnabled);
        EXPECT_EQ(LinkOpenFlag, 0);
    }
}
