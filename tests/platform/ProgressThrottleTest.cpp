// Tests that progress is shown at most once per interval.
#include "ProgressThrottle.h"

#include <gtest/gtest.h>

#include <vector>

using platform::ProgressThrottle;

// Steps at given clock readings: which of them update the display.
TEST(ProgressThrottle, UpdatesAtMostOncePerInterval) {
    struct Case {
        const char* name;
        std::vector<qint64> clock;
        std::vector<bool> due;
    };
    const Case cases[] = {
        {"first step always shows", {1000}, {true}},
        {"steps inside the interval wait",
         {0, 10, 49, 50, 60, 99, 100},
         {true, false, false, true, false, false, true}},
        {"a slow step shows at once", {0, 500, 501}, {true, true, false}},
        {"a clock that steps back starts afresh", {100, 120, 30, 40, 80}, {true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        size_t i = 0;
        ProgressThrottle throttle(50, [&] { return c.clock[i]; });
        for (i = 0; i < c.clock.size(); ++i)
            EXPECT_EQ(throttle.due(), c.due[i]) << c.name << ", step " << i;
    }
}
