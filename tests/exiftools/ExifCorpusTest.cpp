// Every camera file of the corpus through the four segment rewrites: the compressed data and the
// other segments stay byte-identical, and the reference reader sees the new values without new
// warnings. Plus a writer killed at random points never leaves a damaged picture.
#include "support/ExifFixtures.h"
#include "support/TestSupport.h"

#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "exiftools/ModifyDateTime.h"
#include "exiftools/ModifyExifRecord.h"
#include "exiftools/ModifyOrientation.h"
#include "exiftools/RebuildThumb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace kx::test;
using namespace kx::exiftools;
using kx::exif::CExifInfo;

namespace {

// Segments other than EXIF APP1 in order, and the bytes from SOS on.
struct Kept {
    std::vector<Bytes> segments;
    Bytes scan;
    bool operator==(const Kept&) const = default;
};

Kept KeptParts(const Bytes& jpeg)
{
    Kept k;
    k.segments = SplitSegments(jpeg, &k.scan);
    k.segments.erase(std::remove_if(k.segments.begin(), k.segments.end(), IsExifSegment), k.segments.end());
    return k;
}

// exiftool's view of each file: name -> "Tag: value" lines of the asked tags.
QMap<QString, QStringList> ReferenceRead(const QStringList& files)
{
    QMap<QString, QStringList> out;
    QProcess p;
    QStringList args = {"-a", "-s", "-G1", "-n", "-Warning", "-Error", "-DateTimeOriginal", "-Orientation",
                        "-ThumbnailLength"};
    args += files;
    p.start(QStringLiteral("exiftool"), args);
    p.waitForFinished(120000);
    QString current;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("======== "))) {
            current = QFileInfo(line.mid(9).trimmed()).fileName();
            out[current];
        } else if (!current.isEmpty() && !line.trimmed().isEmpty()) {
            out[current] << line.simplified();
        }
    }
    return out;
}

QStringList Problems(const QStringList& lines)
{
    QStringList p;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String("[ExifTool] Warning")) || l.startsWith(QLatin1String("[ExifTool] Error")))
            p << l;
    return p;
}

// The value of "[group] Tag" in exiftool's lines.
QString ValueOf(const QStringList& lines, const QString& groupAndTag)
{
    for (const QString& l : lines) {
        if (l.startsWith(groupAndTag + QLatin1String(" :")))
            return l.mid(groupAndTag.size() + 2).trimmed();
    }
    return {};
}

class CorpusRewrite : public ::testing::Test {
protected:
    void SetUp() override
    {
        KX_REQUIRE_CORPUS();
        CExifInfo x;
        for (const std::string& f : corpusJpegs()) {
            if (x.HasExifSegment(f))
                sources << QFile::decodeName(QByteArray::fromStdString(f));
        }
        ASSERT_FALSE(sources.isEmpty());
        haveExiftool = !QStandardPaths::findExecutable(QStringLiteral("exiftool")).isEmpty();
    }

    // Copies of every EXIF file into a fresh folder, writable.
    QStringList Copies(QTemporaryDir& dir)
    {
        QStringList copies;
        for (const QString& s : sources) {
            const QString c = dir.filePath(QFileInfo(s).fileName());
            QFile::copy(s, c);
            QFile(c).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            copies << c;
        }
        return copies;
    }

    // Runs `op` on copies and checks what must hold for every file; `check` adds the operation's own.
    void Verify(const std::function<BatchReport(const QStringList&)>& op,
                const std::function<void(const QString& file, const QStringList& ref, const QStringList& refBefore)>& check)
    {
        QTemporaryDir dir;
        const QStringList files = Copies(dir);
        const QMap<QString, QStringList> before = haveExiftool ? ReferenceRead(sources) : QMap<QString, QStringList>();
        const BatchReport report = op(files);
        ASSERT_EQ(report.processed, files.size());
        QStringList done;
        for (int i = 0; i < files.size(); ++i) {
            SCOPED_TRACE(files[i].toStdString());
            const Bytes original = ReadAll(sources[i]);
            const Bytes now = ReadAll(files[i]);
            if (report.results[size_t(i)] != QLatin1String("v")) {
                EXPECT_EQ(now, original) << "a failed file is unchanged: " << report.results[size_t(i)].toStdString();
                continue;
            }
            EXPECT_TRUE(KeptParts(now) == KeptParts(original)) << "compressed data and other segments kept";
            EXPECT_TRUE(IsExifSegment(SplitSegments(now)[0]));
            done << files[i];
        }
        EXPECT_GE(done.size(), files.size() * 2 / 3) << "most camera files take the change";
        if (!haveExiftool || done.isEmpty())
            return;
        const QMap<QString, QStringList> after = ReferenceRead(done);
        for (const QString& f : done) {
            const QString name = QFileInfo(f).fileName();
            SCOPED_TRACE(name.toStdString());
            // A file the reader refused before has nothing to compare with.
            const bool refusedBefore = before.value(name).filter(QStringLiteral("[ExifTool] Error")).size() > 0;
            for (const QString& p : refusedBefore ? QStringList() : Problems(after.value(name)))
                EXPECT_TRUE(Problems(before.value(name)).contains(p)) << "new: " << p.toStdString();
            check(f, after.value(name), before.value(name));
        }
    }

    QStringList sources;
    bool haveExiftool = false;
    CExifInfo engine;
    kx::common::TUnattendedBatchHost host;
};

} // namespace

TEST_F(CorpusRewrite, SetDate)
{
    CModifyDateTime::Options o;
    o.year = 2011, o.month = 12, o.day = 13, o.hour = 14, o.minute = 15, o.second = 16;
    Verify([&](const QStringList& f) { return CModifyDateTime(engine, o).Run(f, host); },
           [&](const QString&, const QStringList& ref, const QStringList& refBefore) {
               // Only where the reference reader finds the Exif IFD at all (not through a mistyped pointer).
               if (!ValueOf(refBefore, "[ExifIFD] DateTimeOriginal").isEmpty()) {
                   EXPECT_EQ(ValueOf(ref, "[ExifIFD] DateTimeOriginal"), "2011:12:13 14:15:16");
               }
           });
}

TEST_F(CorpusRewrite, SetOrientation)
{
    Verify([&](const QStringList& f) { return CModifyOrientation(engine, 8).Run(f, {}, host); },
           [&](const QString&, const QStringList& ref, const QStringList&) { EXPECT_EQ(ValueOf(ref, "[IFD0] Orientation"), "8"); });
}

TEST_F(CorpusRewrite, SetComment)
{
    CModifyExifRecord::Options o;
    o.memoMode = CModifyExifRecord::Mode::Change;
    o.memo = QStringLiteral("备注 note");
    Verify([&](const QStringList& f) { return CModifyExifRecord(engine, o).Run(f, host); },
           [&](const QString& file, const QStringList&, const QStringList&) {
               CExifInfo x;
               x.ReadExifInfo(Native(file));
               EXPECT_EQ(x.ItemValue(37, kx::exif::kLangEnglish), "备注 note");
           });
}

TEST_F(CorpusRewrite, RebuildThumb)
{
    Verify([&](const QStringList& f) { return CRebuildThumb(engine).Run(f, host); },
           [&](const QString& file, const QStringList& ref, const QStringList&) {
               CExifInfo x;
               std::string shot;
               x.GetShotDateTime(Native(file), true, shot);
               ASSERT_GT(x.ThumbLength, 0);
               EXPECT_EQ(ValueOf(ref, "[IFD1] ThumbnailLength").toInt(), x.ThumbLength);
           });
}

// ---- Killed writer ---------------------------------------------------------------------------------

TEST(KilledWriter, TheSourceIsAlwaysTheOldOrTheCompleteNewFile)
{
    QTemporaryDir dir;
    // A big enough picture that the rewrite takes a while; the corpus's largest file when present.
    Bytes old;
    const std::vector<std::string> corpus = corpusJpegs();
    for (const std::string& f : corpus) {
        const Bytes b = ReadAll(QFile::decodeName(QByteArray::fromStdString(f)));
        if (b.size() > old.size() && CExifInfo().HasExifSegment(f))
            old = b;
    }
    if (old.empty())
        old = InsertAfterSoi(MakeJpeg(1600, 1200), {MakeXmpSegment()});

    const QString file = dir.filePath("victim.jpg");
    const std::string native = Native(file);
    auto rewrite = [&]() {
        CExifInfo x;
        int size = x.LoadExifSegment(native);
        if (size <= 0)
            size = x.MakeEmptyExifSegment(x.Segment);
        return x.SetDateTimeOriginal(std::span<std::uint8_t>(x.Segment.data(), std::size_t(size)), "2020:02:02 02:02:02") == 0
            && x.WriteExifSegment(native, native, std::uint32_t(size), x.Segment) == 0;
    };
    WriteAll(file, old);
    ASSERT_TRUE(rewrite());
    const Bytes complete = ReadAll(file);
    ASSERT_NE(complete, old);

    // How long one rewrite takes, to spread the kills over it.
    WriteAll(file, old);
    const auto t0 = std::chrono::steady_clock::now();
    rewrite();
    const long us = long(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());

    std::mt19937 random(12345);
    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 40; ++round) {
        WriteAll(file, old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(rewrite() ? 0 : 1);
        // Kills from the start to well after the end, so both outcomes must turn up.
        ::usleep(useconds_t(std::uniform_int_distribution<long>(0, 3 * us + 2000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const Bytes now = ReadAll(file);
        ASSERT_TRUE(now == old || now == complete) << "round " << round << ": " << now.size() << " bytes";
        (now == old ? sawOld : sawNew)++;
        for (const QString& t : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QString::fromLatin1(kx::base::kTempPrefix)))
            QFile::remove(dir.filePath(t));
    }
    // Kills that never met a rewrite in progress, or never let one finish, would prove nothing.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}
