/*
 * Checks how the start-up code splits a raw command line into the global token table and picks the
 * job, device, data and log file values and two flags out of it. Each parameterised case calls
 * ReadCommandLine once and compares every global against its row. The globals live on between
 * tests, so SetUp resets them first. The limit tests call ParseCommandLine, FindCommandLineArg and
 * ClearCommandLineFiles directly to pin the size of the token table, exact-case lookup and which
 * values a clear keeps.
 */
#include "shell/StartUp.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Rows are built positionally, so the field order is the order of the initialisers in the rows
// below.
struct CommandLineCase
{
    // Used as the gtest parameter name, so it must hold only letters, digits and underscores.
    const char* name;
    QString raw;
    // A case names the values up to the last it expects; the rest are empty.
    QStringList tokens{};
    QString jobFile{}, device{}, dataFile{}, logFile{};
    // The rows expect this set by "-Vexal" even inside another token, while a lone "-vexal" sets
    // nothing.
    bool vexal = false;
    bool generateDeviceList = false;
};

// Lets gtest name a failing row instead of dumping the struct's bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os)
{
    *os << c.name;
}

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase>
{
protected:
    void SetUp() override
    {
        // Cleared on its own because ClearCommandLineFiles keeps the log file, so one row's -log
        // would leak into the next.
        gCmdLineLogFile.clear();
        ClearCommandLineFiles();
        gbGenerateDeviceList = false;
    }
};

TEST_P(CommandLineTest, TokensFlagsAndValues)
{
    const CommandLineCase& c = GetParam();
    ReadCommandLine(c.raw);
    // Asserted first so the loop below never reads past the tokens that were kept.
    ASSERT_EQ(gCmdLineTokenCount, c.tokens.size());
    for (int i = 0; i < c.tokens.size(); ++i)
        EXPECT_EQ(gCmdLineTokens[i], c.tokens[i]) << "token " << i;
    EXPECT_EQ(gCmdLineJobFile, c.jobFile);
    EXPECT_EQ(gCmdLineDevice, c.device);
    EXPECT_EQ(gCmdLineDataFile, c.dataFile);
    EXPECT_EQ(gCmdLineLogFile, c.logFile);
    EXPECT_EQ(gbVexalMode, c.vexal);
    EXPECT_EQ(gbGenerateDeviceList, c.generateDeviceList);
}

// A value is the token right after its option: in "-device  AT29C256" the two blanks make an empty
// second token, so the device is "" and AT29C256 is only the third token.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        CommandLineCase{"Empty", "", {}},
        CommandLineCase{"QuotedPathWithBlanks",
                        R"(-SK "/home/op/My Jobs/a b.sk" -device AT29C256)",
                        {"-SK", "/home/op/My Jobs/a b.sk", "-device", "AT29C256"},
                        "/home/op/My Jobs/a b.sk",
                        "AT29C256"},
        CommandLineCase{"TwoBlanksGiveEmptyValue", "-device  AT29C256", {"-device", "", "AT29C256"}, "", ""},
        CommandLineCase{"LeadingBlankGivesEmptyFirstToken", " -log x.log", {"", "-log", "x.log"}, "", "", "", "x.log"},
        CommandLineCase{"TrailingBlankAddsNoToken", "-prog_file a.hex ", {"-prog_file", "a.hex"}, "", "", "a.hex"},
        CommandLineCase{"FirstOccurrenceWins", "-device A -device B", {"-device", "A", "-device", "B"}, "", "A"},
        CommandLineCase{"OptionAsLastToken", "-prog_file", {"-prog_file"}},
        CommandLineCase{
            "OtherLetterCaseNotRecognised", "-sk job.sk -Device X -vexal", {"-sk", "job.sk", "-Device", "X", "-vexal"}},
        CommandLineCase{"VexalInsideAnotherToken",
                        "-prog_file my-Vexal.hex",
                        {"-prog_file", "my-Vexal.hex"},
                        "",
                        "",
                        "my-Vexal.hex",
                        "",
                        true},
        CommandLineCase{"GenerateDeviceListAnywhere",
                        "x-GenerateDeviceListy",
                        {"x-GenerateDeviceListy"},
                        "",
                        "",
                        "",
                        "",
                        false,
                        true},
        CommandLineCase{
            "UnclosedQuoteKeepsRestInOneToken", R"(-device "A B -log c)", {"-device", "A B -log c"}, "", "A B -log c"},
        CommandLineCase{"QuotesRemovedEverywhere", R"(-log a"b"c)", {"-log", "abc"}, "", "", "", "abc"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

// 150 tokens are given; the count returned is capped, and index 100 is still kept.
TEST(CommandLineLimits, MoreThanTheTableKeepsTheFirstTokens)
{
    QStringList words;
    for (int i = 0; i < 150; ++i)
        words << QString::number(i);
    EXPECT_EQ(ParseCommandLine(words.join(' ')), kMaxCmdLineTokens);
    EXPECT_EQ(gCmdLineTokens[100], "100");
}

// "-device" lands at index 100 and "X" at 101; an empty device means index 101 is dropped, so with
// the test above the table keeps exactly 101 tokens.
TEST(CommandLineLimits, OptionAsTheLastKeptTokenHasAnEmptyValue)
{
    QStringList words;
    for (int i = 0; i < 100; ++i)
        words << QString::number(i);
    words << "-device"
          << "X";
    // A plain TEST has no fixture SetUp, so values left by earlier tests are cleared here.
    ClearCommandLineFiles();
    ReadCommandLine(words.join(' '));
    EXPECT_EQ(FindCommandLineArg("-device"), 100);
    EXPECT_EQ(gCmdLineDevice, "");
}

TEST(CommandLineLimits, FindReturnsMinusOneWhenAbsent)
{
    // Only fills the token table that FindCommandLineArg searches.
    ParseCommandLine("-a -b");
    EXPECT_EQ(FindCommandLineArg("-b"), 1);
    EXPECT_EQ(FindCommandLineArg("-c"), -1);
    // The lookup is exact in letter case.
    EXPECT_EQ(FindCommandLineArg("-B"), -1);
}

TEST(CommandLineLimits, ClearLeavesTheLogFile)
{
    ReadCommandLine("-SK a -device b -prog_file c -log d");
    ClearCommandLineFiles();
    EXPECT_EQ(GetCmdLineDevice(), "");
    EXPECT_EQ(GetCmdLineDataFile(), "");
    EXPECT_EQ(gCmdLineJobFile, "");
    EXPECT_EQ(GetCmdLineLogFile(), "d");
}

} // namespace
