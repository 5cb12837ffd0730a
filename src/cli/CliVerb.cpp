#include "cli/CliVerb.h"

#include <cstdio>

namespace kx::cli {

std::vector<Verb>& verbs()
{
    static std::vector<Verb> all;
    return all;
}

VerbRegistrar::VerbRegistrar(std::string name, std::string summary, std::function<int(const QStringList&)> run)
{
    verbs().push_back(Verb{std::move(name), std::move(summary), std::move(run)});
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

} // namespace kx::cli
