#pragma once
#include "cli/CliArgs.h"

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace kx::cli {

// One command-line verb. `run` receives the arguments after the verb and returns the exit code:
// 0 when everything succeeded, non-zero when any file failed or the arguments were wrong.
struct Verb {
    std::string name;
    std::string summary;   // one line for the overview of --help
    std::function<int(const QStringList& args)> run;
    // The verb measures or draws text, so it runs under a GUI application on the offscreen
    // platform (fonts need one); the others keep the lighter core application.
    bool drawsText = false;
};

std::vector<Verb>& verbs();

struct VerbRegistrar {
    VerbRegistrar(std::string name, std::string summary, std::function<int(const QStringList&)> run,
                  bool drawsText = false);
};

// The registered verb of that name; null when there is none.
const Verb* findVerb(const QString& name);

// Writes text to standard output / standard error as UTF-8.
void out(const QString& text);
void err(const QString& text);

// The one argument parser (CliArgs.h) over a verb's Qt arguments; files and values are the
// native argument bytes, read back with QtText.
CliArgs ParseVerbArgs(const QStringList& args, const CliOptionNames& known);
QString QtText(const std::string& nativeText);
QStringList QtFiles(const CliArgs& args);
// The value given last for `name` as Qt text, or `fallback`.
QString QtValue(const CliArgs& args, std::string_view name, const QString& fallback = QString());
// EndsAtHelpOrError with the help as Qt text.
bool EndsAtHelpOrError(std::string_view verb, const CliArgs& args, const QString& help, int& exitCode);
// ArgumentError with the text as Qt text.
int ArgumentError(std::string_view verb, const QString& text);

} // namespace kx::cli

// KX_CLI_VERB(id, "name", "summary", function) registers a verb at start-up.
#define KX_CLI_VERB(id, name, summary, fn) \
    static const ::kx::cli::VerbRegistrar kxCliVerb_##id{name, summary, fn}
// KX_CLI_TEXT_VERB: the same for a verb that draws text (see Verb::drawsText).
#define KX_CLI_TEXT_VERB(id, name, summary, fn) \
    static const ::kx::cli::VerbRegistrar kxCliVerb_##id{name, summary, fn, true}
