/*
 * Checks ParseCliArgs against a table of argument lists, comparing for each row the files, the
 * given options, the flag state, help and the error text. Given copies each entry of
 * CliArgs::given so that whole lists compare with EXPECT_EQ, and PrintTo makes a mismatch print as
 * name=value@filesBefore. A second test checks that value() returns the last of a repeated option
 * and falls back to a default when the option never appeared.
 */
#include "cli/CliArgs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kx::cli::CliArgs;
using kx::cli::ParseCliArgs;

struct Given {
    std::string name, value;
    // How many files came before the option on the command line; in "a --date -5 b" the date entry
    // gets 1.
    std::size_t filesBefore;
    // The defaulted comparison checks all three fields, which EXPECT_EQ needs when it compares
    // vectors of Given.
    bool operator==(const Given&) const = default;
};

// Rebuilds the entries as Given so the test compares its own plain type, in the order the parser
// stored them.
std::vector<Given> givenOf(const CliArgs& a)
{
    std::vector<Given> out;
    for (const auto& g : a.given)
        out.push_back({g.name, g.value, g.filesBefore});
    return out;
}

// Sits in the same namespace as Given so googletest finds it by argument-dependent lookup when
// printing a failed comparison.
void PrintTo(const Given& g, std::ostream* os)
{
    *os << g.name << "=" << g.value << "@" << g.filesBefore;
}

TEST(ParseCliArgs, ByTable)
{
    // The first list names options that take a value and the second names flags, as the rows show:
    // "--zoma=1" fails with "takes no value", while "--date" alone fails with "needs a value".
    const kx::cli::CliOptionNames known{{"date", "own"}, {"zoma"}};
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> files;
        std::vector<Given> given;
        bool zoma;
        bool help;
        // An empty string means the row must parse without error.
        std::string error;
    } cases[] = {
        {"value after =", {"--date=2001", "a"}, {"a"}, {{"date", "2001", 0}}, false, false, ""},
        {"value as the next argument", {"--date", "2001", "a"}, {"a"}, {{"date", "2001", 0}}, false, false, ""},
        {"value that looks like an option", {"a", "--date", "-5", "b"}, {"a", "b"}, {{"date", "-5", 1}}, false, false, ""},
        {"empty value after =", {"--date=", "a"}, {"a"}, {{"date", "", 0}}, false, false, ""},
        {"empty value as the next argument", {"--date", "", "a"}, {"a"}, {{"date", "", 0}}, false, false, ""},
        {"repeated option in order", {"--own", "3", "a", "--own=4", "b"}, {"a", "b"},
         {{"own", "3", 0}, {"own", "4", 1}}, false, false, ""},
        {"values taken as they are", {"--date", "[a,b]", "--own={}", "a"}, {"a"},
         {{"date", "[a,b]", 0}, {"own", "{}", 0}}, false, false, ""},
        {"flag given twice", {"--zoma", "a", "--zoma"}, {"a"}, {}, true, false, ""},
        {"files taken as they are", {"[a,b].jpg", "[c]", "-", "", "{}"}, {"[a,b].jpg", "[c]", "-", "", "{}"}, {}, false,
         false, ""},
        {"everything after -- is a file", {"a", "--", "--zoma", "-x", "--date", "--"},
         {"a", "--zoma", "-x", "--date", "--"}, {}, false, false, ""},
        {"missing value", {"a", "--date"}, {"a"}, {}, false, false, "option --date needs a value"},
        {"unknown option", {"--bogus", "a"}, {"a"}, {}, false, false, "unknown option '--bogus'"},
        {"unknown option with a value", {"--bogus=1", "a"}, {"a"}, {}, false, false, "unknown option '--bogus=1'"},
        {"unknown short option", {"-x", "a"}, {"a"}, {}, false, false, "unknown option '-x'"},
        {"value given to a flag", {"--zoma=1", "a"}, {}, {}, false, false, "option --zoma takes no value"},
        {"the first error in order", {"--bogus", "--date"}, {}, {}, false, false, "unknown option '--bogus'"},
        {"help wins over an error before it", {"--bogus", "--help"}, {}, {}, false, true, "unknown option '--bogus'"},
        {"short help", {"a", "-h"}, {"a"}, {}, false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CliArgs a = ParseCliArgs(c.args, known);
        EXPECT_EQ(a.error, c.error);
        EXPECT_EQ(a.help, c.help);
        // Rows that expect an error skip the files and given checks, so what the parser keeps
        // after an error is left unchecked.
        if (!c.error.empty())
            continue;
        EXPECT_EQ(a.files, c.files);
        EXPECT_EQ(givenOf(a), c.given);
        // A flag given twice is still just present; the repeat is neither an error nor a count.
        EXPECT_EQ(a.has("zoma"), c.zoma);
    }
}

TEST(ParseCliArgs, ValueIsTheLastGiven)
{
    // No flags are known here; only date and own take values.
    const CliArgs a = ParseCliArgs({"--date=1", "a", "--date", "2"}, {{"date", "own"}, {}});
    ASSERT_TRUE(a.error.empty());
    EXPECT_TRUE(a.hasValue("date"));
    // "--date=1" comes first and "--date 2" comes later, so the later "2" wins.
    EXPECT_EQ(a.value("date"), "2");
    EXPECT_FALSE(a.hasValue("own"));
    // own was never given, so the fallback "none" comes back.
    EXPECT_EQ(a.value("own", "none"), "none");
}

} // namespace
