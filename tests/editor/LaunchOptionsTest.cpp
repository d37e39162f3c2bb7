/*
 * Checks how a command line is turned into launch options. One table drives the choice of pane,
 * and two fixed argument lists show which spellings switch a flag on. Both tests go through
 * LaunchOptions::parse, with the program name as the first element, as in a real argument list.
 */
#include "editor/LaunchOptions.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lumetra;

namespace {

struct PaneCase
{
    QStringList arguments;
    std::optional<StudioPane> pane;
};

TEST(LaunchOptionsTest, FirstPaneArgumentDecides)
{
    const PaneCase cases[] = {
        {{u"lumetra"_s}, std::nullopt},
        {{u"lumetra"_s, u"--pane=chronology"_s}, StudioPane::Chronology},
        {{u"lumetra"_s, u"--pane=board"_s}, StudioPane::Board},
        {{u"lumetra"_s, u"--pane=settings"_s}, StudioPane::Settings},
        // The assistant and an empty name fall back to the document's first pane.
        {{u"lumetra"_s, u"--pane=assistant"_s}, std::nullopt},
        {{u"lumetra"_s, u"--pane="_s}, std::nullopt},
        {{u"lumetra"_s, u"--pane=analysis"_s, u"--pane=settings"_s}, StudioPane::Analysis},
        // Only the first "--pane=" counts, even when it names nothing known.
        {{u"lumetra"_s, u"--pane=nope"_s, u"--pane=settings"_s}, std::nullopt},
        {{u"lumetra"_s, u"--pane"_s, u"settings"_s}, std::nullopt},
    };
    for (const PaneCase &c : cases) {
        // The rows share one assertion, so the trace tells which command line failed.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(LaunchOptions::parse(c.arguments).pane, c.pane);
    }
}

TEST(LaunchOptionsTest, FlagsMatchWholeElementsOnly)
{
    // Near misses: a value added, a single dash, a longer word, other capitals. The result must
    // equal a default-made object, so a flag switched on by accident shows up whichever it is.
    const LaunchOptions none =
        LaunchOptions::parse({u"lumetra"_s, u"--dark=1"_s, u"-dark"_s, u"--assistants"_s,
                              u"--export-now"_s, u"--Models"_s});
    EXPECT_EQ(none, LaunchOptions{});

    const LaunchOptions all =
        LaunchOptions::parse({u"lumetra"_s, u"--export"_s, u"--dark"_s, u"--assistant"_s,
                              u"--models"_s, u"--collaboration-demo"_s, u"--pane=analysis"_s});
    EXPECT_TRUE(all.forcedDark);
    EXPECT_TRUE(all.assistant);
    EXPECT_TRUE(all.models);
    EXPECT_TRUE(all.exportSheet);
    EXPECT_TRUE(all.collaborationDemo);
    EXPECT_EQ(all.pane, StudioPane::Analysis);
}

} // namespace
