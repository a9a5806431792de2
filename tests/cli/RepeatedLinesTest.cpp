// Messages that say the same of different names are counted, not repeated;
// messages that say different things stay apart.

#include "cli/RepeatedLines.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace torvane::cli {
namespace {

// Each case passes a list of messages to CountRepeats and compares the whole returned list, so the
// order and the untouched lines are checked along with the counts. Neighbouring messages that
// differ only in the name they start with become the first of them plus a count of the others.
struct RepeatCase {
    const char *name;
    QStringList lines;
    QStringList shown;
};

class Repeats : public testing::TestWithParam<RepeatCase> {};

TEST_P(Repeats, AreCountedAfterTheFirst)
{
    EXPECT_EQ(CountRepeats(GetParam().lines), GetParam().shown);
}

// Three messages with the same cause give the first and "2 more", even though one name contains a
// space. The two limit messages share the ending "the rest are skipped" and still stay apart, so a
// common ending is not enough. In the last case "other" stands between two matching messages,
// which breaks the run and leaves both uncounted.
INSTANTIATE_TEST_SUITE_P(Lines, Repeats, testing::Values(
    RepeatCase{"NothingRepeated", {"a", "b"}, {"a", "b"}},
    RepeatCase{"SameLineTwice", {"a", "a", "b"}, {"a (and 1 more like it)", "b"}},
    RepeatCase{"SameCauseOfManyMembers",
               {"a.swf cannot be unpacked (ZIP bad CRC)", "dir/b c.swf cannot be unpacked (ZIP bad CRC)",
                "x cannot be unpacked (ZIP bad CRC)"},
               {"a.swf cannot be unpacked (ZIP bad CRC) (and 2 more like it)"}},
    RepeatCase{"DifferentCausesStayApart",
               {"a cannot be unpacked (ZIP bad CRC)", "b cannot be unpacked (Truncated input file)"},
               {"a cannot be unpacked (ZIP bad CRC)", "b cannot be unpacked (Truncated input file)"}},
    RepeatCase{"DifferentLimitsStayApart",
               {"a.zip: the ZIP at offset 0 has more than 20000 members: the rest are skipped",
                "the source's containers took more than 60 s: the rest are skipped"},
               {"a.zip: the ZIP at offset 0 has more than 20000 members: the rest are skipped",
                "the source's containers took more than 60 s: the rest are skipped"}},
    RepeatCase{"OnlyRunsAreCounted",
               {"a cannot be unpacked (bad)", "other", "b cannot be unpacked (bad)"},
               {"a cannot be unpacked (bad)", "other", "b cannot be unpacked (bad)"}}),
    test::CaseName());

} // namespace
} // namespace torvane::cli
