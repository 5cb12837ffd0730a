/*
 * Holds the registry of command-line verbs and the Qt-side helpers they share. Each static
 * VerbRegistrar object adds one verb, and findVerb looks it up by name. Arguments are turned into
 * local 8-bit bytes for the plain C++ parser and decoded back into QString afterwards, and output
 * goes to stdout or stderr as UTF-8.
 */
#include "cli/CliVerb.h"

#include <QFile>

#include <cstdio>

namespace kx::cli {

std::vector<Verb>& verbs()
{
    // A function-local static is built on first use, so registrars in other translation units find
    // it ready whatever their initialization order.
    static std::vector<Verb> all;
    return all;
}

VerbRegistrar::VerbRegistrar(std::string name, std::string summary, std::function<int(const QStringList&)> run,
                             bool drawsText)
{
    verbs().push_back(Verb{std::move(name), std::move(summary), std::move(run), drawsText});
}

const Verb* findVerb(const QString& name)
{
    // The match is exact and case-sensitive, and the first verb registered under a name wins; the
    // returned pointer stays valid only while no further verb is added.
    for (const Verb& v : verbs()) {
        if (QString::fromStdString(v.name) == name)
            return &v;
    }
    return nullptr;
}

void out(const QString& text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
}

void err(const QString& text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

CliArgs ParseVerbArgs(const QStringList& args, const CliOptionNames& known)
{
    std::vector<std::string> native;
    native.reserve(size_t(args.size()));
    for (const QString& a : args) {
        // encodeName gives the file system's byte form, which QtText turns back with decodeName,
        // so file names survive the round trip.
        const QByteArray b = QFile::encodeName(a);
        native.emplace_back(b.constData(), size_t(b.size()));
    }
    return ParseCliArgs(native, known);
}

QString QtText(const std::string& nativeText)
{
    return QFile::decodeName(QByteArray(nativeText.data(), qsizetype(nativeText.size())));
}

QStringList QtFiles(const CliArgs& args)
{
    QStringList files;
    files.reserve(qsizetype(args.files.size()));
    for (const std::string& f : args.files)
        files << QtText(f);
    return files;
}

QString QtValue(const CliArgs& args, std::string_view name, const QString& fallback)
{
    // The fallback is used only when the option is absent; a value given as empty stays empty.
    return args.hasValue(name) ? QtText(args.value(name)) : fallback;
}

bool EndsAtHelpOrError(std::string_view verb, const CliArgs& args, const QString& help, int& exitCode)
{
    // The help text goes to the byte-based overload as UTF-8.
    const QByteArray text = help.toUtf8();
    return EndsAtHelpOrError(verb, args, std::string_view(text.constData(), size_t(text.size())), exitCode);
}

int ArgumentError(std::string_view verb, const QString& text)
{
    const QByteArray b = text.toUtf8();
    return ArgumentError(verb, std::string_view(b.constData(), size_t(b.size())));
}

} // namespace kx::cli
