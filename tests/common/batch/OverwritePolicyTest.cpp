/*
 * Tests drive TOverwritePolicy through a scripted IBatchHost that hands out queued answers and
 * records each question it gets. They check how Yes, No and the two to-all answers become per-file
 * decisions, and that Reset forgets a remembered answer. They also check that closing the question
 * counts as No and that a missing destination is written without asking. runAllExisting copies a
 * tool's loop: Reset, BeginRun, then for each file a cancel check, ReportFile and Decide, then
 * EndRun. TUnattendedBatchHost runs the same loop, answering from its fixed option and passing
 * progress to a callback.
 */
#include "common/batch/OverwritePolicy.h"
#include "common/batch/UnattendedBatchHost.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace kx::common;

namespace {

// Answers questions from a script and records which files were asked about.
class ScriptedHost : public IBatchHost {
public:
    // Answers are handed out in order, one per question. When the queue runs dry the host answers
    // Closed, so a test that scripts nothing sees every question closed.
    std::deque<OverwriteAnswer> answers;
    // Every message passed to AskOverwrite, in order. Its size is how the tests see that a
    // remembered answer kept the host from being asked.
    std::vector<QString> asked;
    int cancelAfterFiles = -1; // IsCancelled turns true once this many files were reported
    // Counts ReportFile calls for the cancel test: with cancelAfterFiles 2, the check before file
    // 3 sees 2 >= 2 and cancels.
    int reported = 0;

    void BeginRun(const QString&, int) override {}
    // The default of -1 never cancels, because the first condition fails.
    bool IsCancelled() override { return cancelAfterFiles >= 0 && reported >= cancelAfterFiles; }
    void ReportFile(int, const QString&) override { ++reported; }
    OverwriteAnswer AskOverwrite(const QString& message) override
    {
        asked.push_back(message);
        if (answers.empty())
            return OverwriteAnswer::Closed;
        const OverwriteAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    void EndRun() override {}
};

// A run over files that all exist at their destination, the way a copy tool drives the policy.
std::vector<OverwriteDecision> runAllExisting(TOverwritePolicy& policy, ScriptedHost& host, int files)
{
    std::vector<OverwriteDecision> out;
    // Reset before each run makes a to-all answer from an earlier run on the same policy
    // forgotten; the second half of the first test depends on it.
    policy.Reset();
    host.BeginRun(QStringLiteral("复制文件"), files);
    for (int i = 1; i <= files; ++i) {
        // Cancel is checked before a file is reported, so a cancel that turns true after file n
        // stops the loop with exactly n decisions.
        if (host.IsCancelled())
            break;
        host.ReportFile(i, QString::number(i));
        // Every file is passed as existing, so each decision comes from a remembered answer or
        // from the host; the file's number is the name in the question text.
        out.push_back(policy.Decide(true, OverwriteQuestionText(QString::number(i)), host));
    }
    host.EndRun();
    return out;
}

} // namespace

TEST(OverwritePolicy, YesToAllOnThirdFileOverwritesTheRestWithoutAskingAndANewRunAsksAgain)
{
    TOverwritePolicy policy;
    ScriptedHost host;
    // Six files and three answers: file 1 No, file 2 Yes, file 3 YesToAll. Files 4 to 6 follow the
    // remembered YesToAll, so only three questions are asked.
    host.answers = {OverwriteAnswer::No, OverwriteAnswer::Yes, OverwriteAnswer::YesToAll};
    const auto first = runAllExisting(policy, host, 6);
    const std::vector<OverwriteDecision> expected = {OverwriteDecision::No,        OverwriteDecision::Overwrite,
                                                     OverwriteDecision::Overwrite, OverwriteDecision::Overwrite,
                                                     OverwriteDecision::Overwrite, OverwriteDecision::Overwrite};
    EXPECT_EQ(first, expected);
    ASSERT_EQ(host.asked.size(), 3u);
    EXPECT_EQ(host.asked[2], QStringLiteral("文件[3]已经存在, 是否覆盖?"));

    host.asked.clear();
    // Same policy object: if Reset did not clear YesToAll, neither file would be asked. The first
    // file gets No and the second, with the queue empty, gets Closed.
    host.answers = {OverwriteAnswer::No};
    const auto second = runAllExisting(policy, host, 2);
    EXPECT_EQ(host.asked.size(), 2u) << "a new run must forget Yes to all";
    EXPECT_EQ(second[0], OverwriteDecision::No);
}

TEST(OverwritePolicy, NoToAllTakesTheNoPathForEveryLaterFileWithoutAsking)
{
    TOverwritePolicy policy;
    ScriptedHost host;
    // Yes for file 1, NoToAll for file 2, after which files 3 to 5 come back NoToAll unasked: 2
    // questions, 5 decisions.
    host.answers = {OverwriteAnswer::Yes, OverwriteAnswer::NoToAll};
    const auto d = runAllExisting(policy, host, 5);
    EXPECT_EQ(host.asked.size(), 2u);
    const std::vector<OverwriteDecision> expected = {OverwriteDecision::Overwrite, OverwriteDecision::NoToAll,
                                                     OverwriteDecision::NoToAll, OverwriteDecision::NoToAll,
                                                     OverwriteDecision::NoToAll};
    EXPECT_EQ(d, expected);
    // IsNoPath groups the decisions that do not write; a remembered NoToAll counts, Overwrite does
    // not.
    EXPECT_FALSE(IsNoPath(d[0]));
    for (size_t i = 1; i < d.size(); ++i)
        EXPECT_TRUE(IsNoPath(d[i]));
}

TEST(OverwritePolicy, MissingDestinationIsWrittenWithoutAskingUnlessYesToAllIsRemembered)
{
    struct Case {
        TOverwritePolicy::Remembered remembered;
        bool exists;
        OverwriteDecision expected;
        bool asks;
    };
    // Only the last case, nothing remembered and the file existing, reaches the host; the host
    // closes the question, so the result is No. A missing file is Write whatever is remembered.
    const Case cases[] = {
        {TOverwritePolicy::Remembered::None, false, OverwriteDecision::Write, false},
        {TOverwritePolicy::Remembered::NoToAll, false, OverwriteDecision::Write, false},
        {TOverwritePolicy::Remembered::YesToAll, false, OverwriteDecision::Write, false},
        {TOverwritePolicy::Remembered::YesToAll, true, OverwriteDecision::Overwrite, false},
        {TOverwritePolicy::Remembered::NoToAll, true, OverwriteDecision::NoToAll, false},
        {TOverwritePolicy::Remembered::None, true, OverwriteDecision::No, true},
    };
    for (const Case& c : cases) {
        TOverwritePolicy policy;
        ScriptedHost setup;
        if (c.remembered == TOverwritePolicy::Remembered::YesToAll)
            setup.answers = {OverwriteAnswer::YesToAll};
        else if (c.remembered == TOverwritePolicy::Remembered::NoToAll)
            setup.answers = {OverwriteAnswer::NoToAll};
        // The remembered state is reached the way a run would reach it: one Decide on an existing
        // file, answered by setup with the matching to-all answer.
        if (c.remembered != TOverwritePolicy::Remembered::None)
            policy.Decide(true, {}, setup);
        ASSERT_EQ(policy.remembered(), c.remembered);

        ScriptedHost host; // closes the question when asked
        EXPECT_EQ(policy.Decide(c.exists, QStringLiteral("q"), host), c.expected);
        EXPECT_EQ(host.asked.size(), c.asks ? 1u : 0u);
    }
}

TEST(OverwritePolicy, ClosingTheQuestionIsNoAndRemembersNothing)
{
    TOverwritePolicy policy;
    ScriptedHost host; // no scripted answers: every question is closed
    // Closed gives No, but unlike NoToAll nothing is remembered, so the second Decide asks again.
    EXPECT_EQ(policy.Decide(true, QStringLiteral("q"), host), OverwriteDecision::No);
    EXPECT_EQ(policy.remembered(), TOverwritePolicy::Remembered::None);
    EXPECT_EQ(policy.Decide(true, QStringLiteral("q"), host), OverwriteDecision::No);
    EXPECT_EQ(host.asked.size(), 2u);
}

TEST(OverwritePolicy, CancelStopsTheLoopBeforeTheNextFile)
{
    TOverwritePolicy policy;
    ScriptedHost host;
    host.answers = {OverwriteAnswer::YesToAll};
    // File 1 gets YesToAll and file 2 is decided unasked; the check before file 3 sees two reports
    // and stops, leaving two decisions.
    host.cancelAfterFiles = 2;
    const auto d = runAllExisting(policy, host, 5);
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(host.reported, 2);
}

TEST(UnattendedBatchHost, AnswersFromItsOptionAndReportsProgress)
{
    std::vector<int> positions;
    // The host answers every question with YesToAll. The callback packs position and count as
    // pos*100+count, so file 1 of 3 records 103.
    TUnattendedBatchHost host(OverwriteAnswer::YesToAll,
                              [&](int pos, int count, const QString&) { positions.push_back(pos * 100 + count); });
    TOverwritePolicy policy;
    policy.Reset();
    host.BeginRun(QStringLiteral("移动文件"), 3);
    // RequestCancel after file 2 makes the check before file 3 fail, so only two files are
    // reported.
    for (int i = 1; i <= 3 && !host.IsCancelled(); ++i) {
        host.ReportFile(i, QStringLiteral("a.jpg"));
        EXPECT_EQ(policy.Decide(true, QStringLiteral("q"), host), OverwriteDecision::Overwrite);
        if (i == 2)
            host.RequestCancel();
    }
    host.EndRun();
    // Only file 1 reaches the host; the policy remembers YesToAll and decides file 2 itself.
    EXPECT_EQ(host.questionsAsked(), 1);
    EXPECT_EQ(positions, (std::vector<int>{103, 203}));
    EXPECT_EQ(host.caption(), QStringLiteral("移动文件"));
}
