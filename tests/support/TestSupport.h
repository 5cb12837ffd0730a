#pragma once
#include <QString>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace kx::test {

// Folder of the shared camera corpus, or empty when it is not beside the checkout.
QString corpusDir();

// The JPEG files of the corpus (full paths, sorted); empty when the corpus is absent.
std::vector<std::string> corpusJpegs();

// Reads a whole file; empty when it cannot be read.
std::vector<unsigned char> readFileBytes(const QString& path);
bool writeFileBytes(const QString& path, const std::vector<unsigned char>& bytes);

} // namespace kx::test

// Skips the current test when the shared corpus is not available.
#define KX_REQUIRE_CORPUS()                                                     \
    do {                                                                        \
        if (::kx::test::corpusDir().isEmpty())                                  \
            GTEST_SKIP() << "camera corpus not available beside the checkout";  \
    } while (0)
