#include "core/recurring_warnings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.hpp"

namespace {

std::vector<std::string> Shown()
{
    std::vector<std::string> texts;
    for (const LogEntry& entry : RecentMessages()) texts.push_back(entry.text);
    return texts;
}

class RecurringWarningsTest : public ::testing::Test {
protected:
    RecurringWarningsTest() { ClearRecentMessages(); }
    ~RecurringWarningsTest() override { ClearRecentMessages(); }

    // Standard error, where every logged line also goes, over what the step logs.
    template <typename Step>
    std::string Logged(Step step)
    {
        ::testing::internal::CaptureStderr();
        step();
        return ::testing::internal::GetCapturedStderr();
    }

    RecurringWarnings warnings;
};

int Lines(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Each round finds what holds at the time: a warning is logged once while it holds, leaves the
// Messages page with the first round that does not find it, and is named again when it holds
// again.
TEST_F(RecurringWarningsTest, AWarningIsNamedOnceWhileItHoldsAndLeavesWhenItNoLongerDoes)
{
    const std::string a = "/srv/a can be changed by other users, so Corvanta leaves /srv/a out.";
    const std::string b = "No effects were found.";
    std::string log = Logged([&] {
        warnings.Find("a", a);
        warnings.Find("b", b);
        warnings.EndRound();
        warnings.Find("a", a);
        warnings.EndRound();
    });
    EXPECT_EQ(Lines(log, a), 1) << log;
    EXPECT_EQ(Lines(log, b), 1) << log;
    EXPECT_EQ(Shown(), (std::vector<std::string>{a}));

    warnings.EndRound();
    EXPECT_TRUE(Shown().empty());
    log = Logged([&] {
        warnings.Find("a", a);
        warnings.EndRound();
    });
    EXPECT_EQ(Lines(log, a), 1) << log;
    EXPECT_EQ(Shown(), (std::vector<std::string>{a}));
}

// A key is named once per round with one reason, also when the reason changes within the round
// or between the naming at start and the first round; a later round's new reason takes the place
// of the old one. A warning named outside the rounds stays until it is withdrawn or a round has
// found it and a later one has not, and one the caller told in its own words is not logged but
// leaves the page all the same.
TEST_F(RecurringWarningsTest, KeysKeepOneSentenceAndWarningsNamedOutsideTheRoundsStay)
{
    const std::string theirs = "It belongs to another user.", open = "Others can change it.";
    std::string log = Logged([&] {
        warnings.Named("file", theirs);
        warnings.Find("file", open);
        warnings.Find("folder", theirs);
        warnings.Find("folder", open);
    });
    EXPECT_EQ(log.find(open), std::string::npos) << log;
    EXPECT_EQ(Lines(log, theirs), 1) << log;
    warnings.EndRound();
    log = Logged([&] {
        warnings.Find("file", open);
        warnings.Find("folder", open);
    });
    EXPECT_EQ(Lines(log, open), 2) << log;
    EXPECT_EQ(Shown(), (std::vector<std::string>{open}));
    warnings.EndRound();
    warnings.EndRound();
    ClearRecentMessages();

    warnings.Name("at start", "Named at start.");
    warnings.EndRound();
    warnings.EndRound();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Named at start."}));
    warnings.Withdraw("at start");
    EXPECT_TRUE(Shown().empty());

    log = Logged([&] {
        warnings.Named("told", "Told in other words.");
        warnings.Find("told", "Told in other words.");
        warnings.EndRound();
    });
    EXPECT_EQ(log, "");
    LogToMessages(LogWarning, "Told in other words.");
    warnings.EndRound();
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
