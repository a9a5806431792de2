// The lines the command line prints for what discovery met on a source:
// each problem in its order, a temporary file's error held back and told
// once per cause, and every file error counted.

#include "cli/CliDialogs.h"
#include "discovery/SourceReport.h"

#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace torvane::cli {
namespace {

// One set of events noted on a report, with the text and the count they must lead to.
struct LinesCase {
    const char *name;
    // Fills a fresh report; the order of its calls matters, since the lines are expected in that
    // order.
    std::function<void(SourceReport &)> note;
    QByteArray lines;  // after the held-back errors were told
    // Unread sources, changed sources and unwritten temporary files count here. Containers read in
    // part, stopped scans and RAR members that were not unpacked do not.
    int fileErrors;
};

class ReportLines : public testing::TestWithParam<LinesCase> {};

// The steps follow the order of use: tell the report, then let out the errors that were held back.
TEST_P(ReportLines, AreTheProblemsInOrderWithTemporaryFilesLast)
{
    SourceReport report;
    GetParam().note(report);
    QByteArray lines;
    {
        // The dialogs write into `lines`, so the text is compared after the inner scope has ended
        // them.
        CliDialogs dialogs(lines);
        dialogs.tell(report);
        // Taken before the held-back errors are printed: they count from the moment they are told.
        EXPECT_EQ(dialogs.fileErrorCount(), GetParam().fileErrors);
        dialogs.printTemporaryFileErrors();
    }
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportLines, testing::Values(
    LinesCase{"Nothing", [](SourceReport &) {}, "", 0},
    LinesCase{"SourceErrorThenAMessageOnOneLine",
              [](SourceReport &r) {
                  // One file error, worded by the system's text for the code. The message after it
                  // adds nothing to the count, so the total is 1.
                  r.sourceUnread("/in/a.exe", EIO);
                  // Two details share one line, joined by a semicolon.
                  r.containersInPart("/in/a.exe", {"x cannot be unpacked (bad)", "y too"});
              },
              "torvane-cli: /in/a.exe: Input/output error\n"
              "torvane-cli: Not everything in the containers of \"/in/a.exe\" was read: "
              "x cannot be unpacked (bad); y too\n",
              1},
    LinesCase{"NamesThatDriveTheTerminalAreQuoted",
              [](SourceReport &r) {
                  // Names with control characters come out in $'...' form: escape as \e, bell as
                  // \a. The three bytes of the text direction mark become \342\200\256 in octal,
                  // so none of it reaches the terminal raw.
                  r.containersInPart("/in/\x1b[2J.exe", {"\x1b]0;OWNED\a\x1b[2J cannot be unpacked (bad \xe2\x80\xae)"});
                  // The delete character 0x7f becomes \177, while the printable › beside it stays
                  // as it is.
                  r.scanStopped("a.zip › b\x7f.swf", ScanLimit::Decoded);
              },
              "torvane-cli: Not everything in the containers of $'/in/\\e[2J.exe' was read: "
              "$'\\e]0;OWNED\\a\\e[2J' cannot be unpacked (bad $'\\342\\200\\256)'\n"
              "torvane-cli: The scan of $'a.zip › b\\177.swf' stopped early: its compressed movies decode to "
              "more bytes than a source of its size can. The movies found up to that point are listed.\n",
              0},
    LinesCase{"RepeatsAreCountedNotRepeated",
              [](SourceReport &r) {
                  // The 20000 details differ in their number alone, m0 to m19999. The first is
                  // shown and the other 19,999 are folded into its count.
                  QStringList details;
                  for (int i = 0; i < 20000; ++i)
                      details.append(QStringLiteral("m%1.swf cannot be unpacked (Truncated input file)").arg(i));
                  // A detail of another kind must keep its own place in the line and not vanish
                  // into the count before it.
                  details.append("a.zip: the ZIP at offset 0 has more than 20000 members: the rest are skipped");
                  r.containersInPart("/in/a.exe", details);
              },
              "torvane-cli: Not everything in the containers of \"/in/a.exe\" was read: "
              "m0.swf cannot be unpacked (Truncated input file) (and 19,999 more like it); "
              "a.zip: the ZIP at offset 0 has more than 20000 members: the rest are skipped\n",
              0},
    LinesCase{"TemporaryFilesHeldBackAndCountedByCause",
              [](SourceReport &r) {
                  // The two errors with ENOSPC share a cause and a folder and become one line with
                  // a count. The single EFBIG keeps its full path.
                  r.tempFileUnwritten("/tmp/run/~tmp0.swf", ENOSPC);
                  // Noted between the temporary files yet printed first, because those are held
                  // back. It counts too: three temporary files and this one make 4.
                  r.sourceChanged("/in/a.exe");
                  r.tempFileUnwritten("/tmp/run/~tmp1.swf", ENOSPC);
                  r.tempFileUnwritten("/tmp/run/~tmp2.swf", EFBIG);
              },
              "torvane-cli: /in/a.exe: The file changed while it was being read; nothing was listed from it.\n"
              "torvane-cli: 2 temporary files could not be written in /tmp/run/: No space left on device\n"
              "torvane-cli: /tmp/run/~tmp2.swf: File too large\n",
              4},
    LinesCase{"RarMemberNotUnpackedIsNotTold",
              [](SourceReport &r) { r.memberNotUnpacked("a.swf", "encrypted"); }, "", 0}),
    test::CaseName());

} // namespace
} // namespace torvane::cli
