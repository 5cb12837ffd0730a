#include "cli/CliArgs.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>

namespace kx::cli {

namespace {

constexpr std::string_view kFilesFollow = "--";

bool contains(const std::vector<std::string>& list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

bool looksLikeOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

// The parser's own wording names the option first ("--date: 1 required ...", "zoma was given
// a disallowed flag override"); the error is worded here the same for every verb.
std::string mismatchText(const std::string& what, const CliOptionNames& known)
{
    for (const std::string& name : known.flags) {
        if (what.rfind(name + " ", 0) == 0)
            return "option --" + name + " takes no value";
    }
    for (const std::string& name : known.values) {
        if (what.rfind("--" + name + ":", 0) == 0)
            return "option --" + name + " needs a value";
    }
    return what;
}

} // namespace

bool CliArgs::has(std::string_view flag) const
{
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

bool CliArgs::hasValue(std::string_view name) const
{
    return std::any_of(given.begin(), given.end(), [&](const Given& g) { return g.name == name; });
}

std::string CliArgs::value(std::string_view name, std::string_view fallback) const
{
    for (auto it = given.rbegin(); it != given.rend(); ++it) {
        if (it->name == name)
            return it->value;
    }
    return std::string(fallback);
}

CliArgs ParseCliArgs(const std::vector<std::string>& args, const CliOptionNames& known)
{
    CliArgs out;
    CLI::App app;
    app.set_help_flag();
    // Files and unknown options both end up in the parser's left-overs, in order; they are told
    // apart below, so that file names such as "[a,b].jpg" are taken as they are.
    app.allow_extras();
    CLI::Option* help = app.add_flag("-h,--help");
    for (const std::string& name : known.values) {
        app.add_option("--" + name)
            ->trigger_on_parse()
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
            ->each([&out, &app, name](const std::string& v) { out.given.push_back({name, v, app.remaining_size()}); });
    }
    std::vector<CLI::Option*> flags;
    for (const std::string& name : known.flags)
        flags.push_back(app.add_flag("--" + name)->disable_flag_override());

    // "--name=" gives the empty value; the parser would take the next argument instead.
    std::vector<std::string> reversed;
    reversed.reserve(args.size() + 1);
    for (auto it = args.begin(); it != args.end() && *it != kFilesFollow; ++it) {
        if (it->size() > 3 && it->rfind("--", 0) == 0 && it->back() == '=' &&
            contains(known.values, std::string_view(*it).substr(2, it->size() - 3))) {
            reversed.push_back(it->substr(0, it->size() - 1));
            reversed.emplace_back();
        } else {
            reversed.push_back(*it);
        }
    }
    reversed.insert(reversed.end(), std::find(args.begin(), args.end(), kFilesFollow), args.end());
    std::reverse(reversed.begin(), reversed.end());

    // A parse error stops the parse where it happened, so the left-overs read below all came
    // before it, and an unknown option among them is the first error.
    std::string stoppedBy;
    try {
        app.parse(reversed);
    } catch (const CLI::ArgumentMismatch& e) {
        stoppedBy = mismatchText(e.what(), known);
    } catch (const CLI::ParseError& e) {
        stoppedBy = e.what();
    }
    out.help = help->count() > 0;
    for (std::size_t i = 0; i < known.flags.size(); ++i) {
        if (flags[i]->count() > 0)
            out.flags.push_back(known.flags[i]);
    }
    bool filesOnly = false;
    for (const std::string& arg : app.remaining()) {
        if (!filesOnly && arg == kFilesFollow) {
            filesOnly = true;
        } else if (!filesOnly && looksLikeOption(arg)) {
            if (out.error.empty())
                out.error = "unknown option '" + arg + "'";
        } else {
            out.files.push_back(arg);
        }
    }
    if (out.error.empty())
        out.error = stoppedBy;
    return out;
}

int ArgumentError(std::string_view verb, std::string_view text)
{
    const std::string line = "kaleidopix-cli " + std::string(verb) + ": " + std::string(text) + " (see " +
                             std::string(verb) + " --help)\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return kExitWrongArguments;
}

bool EndsAtHelpOrError(std::string_view verb, const CliArgs& args, std::string_view help, int& exitCode)
{
    if (args.help) {
        std::fwrite(help.data(), 1, help.size(), stdout);
        exitCode = kExitDone;
        return true;
    }
    if (!args.error.empty()) {
        exitCode = ArgumentError(verb, args.error);
        return true;
    }
    return false;
}

const char kCliCommonHelpText[] =
    "  --overwrite=ask|yes|no|skip  answer to \"file exists\" questions: ask on the terminal\n"
    "                               (no terminal: no), yes to all, no for each file (the tool then\n"
    "                               writes under a free name or passes the file), or no to all\n"
    "  --help                       this text\n\n"
    "Prints one line per file: \"<file>: v\" when done, otherwise \"<file>: <reason>\".\n"
    "Exit status: 0 when every file succeeded, 1 when any failed, 2 for wrong arguments.\n";

} // namespace kx::cli
