#pragma once
// The one argument parser of every kaleidopix-cli verb (plain C++, so the small front program
// stays free of Qt). Every verb reads its arguments the same way:
//   --name=value or --name value  an option that takes a value (the value may begin with '-')
//   --flag                        an option without a value
//   --help or -h                  the verb's help, whatever else is given
//   --                            everything after it is a file
//   anything else                 a file, in the order given
// An unknown option, an option without its value and a value given to a flag are argument
// errors, worded the same in every verb.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx::cli {

// Exit codes of every verb.
enum CliExit : int {
    kExitDone = 0,            // every file succeeded
    kExitFailed = 1,          // a file or a set-up step failed
    kExitWrongArguments = 2,  // the command line was wrong; nothing was done
};

// What a verb accepts besides its files; names without the leading dashes.
struct CliOptionNames {
    std::vector<std::string> values;
    std::vector<std::string> flags;
};

struct CliArgs {
    struct Given {
        std::string name;
        std::string value;
        std::size_t filesBefore = 0;  // how many files came before this option
    };

    bool help = false;
    std::string error;                // the first argument error; empty when there is none
    std::vector<std::string> files;
    std::vector<Given> given;         // every option with a value, in the order given
    std::vector<std::string> flags;   // every flag given

    bool has(std::string_view flag) const;
    bool hasValue(std::string_view name) const;
    // The value given last for `name`, or `fallback` when it was not given.
    std::string value(std::string_view name, std::string_view fallback = {}) const;
};

CliArgs ParseCliArgs(const std::vector<std::string>& args, const CliOptionNames& known);

// "kaleidopix-cli VERB: TEXT (see VERB --help)" on standard error; returns kExitWrongArguments.
int ArgumentError(std::string_view verb, std::string_view text);

// The start of every verb: for --help prints `help` to standard output, for an argument error
// prints it as ArgumentError does; true when the verb ends there, with `exitCode` set.
bool EndsAtHelpOrError(std::string_view verb, const CliArgs& args, std::string_view help, int& exitCode);

// The part of the help shared by the verbs that change files in batches.
extern const char kCliCommonHelpText[];

} // namespace kx::cli
