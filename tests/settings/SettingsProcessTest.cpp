// The settings store shared by real processes: a writer killed mid-way never damages the file,
// and two writers at once lose nothing.
#include "settings/VxRegistryControl.h"
#include "platform/FileRegistryBackend.h"

#include <QDir>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

const QString kWriter = QStringLiteral(KX_SETTINGS_WRITER);

std::unique_ptr<kx::settings::TVxRegistryControl> openStore(const QString& folder)
{
    auto reg = std::make_unique<kx::settings::TVxRegistryControl>(std::make_unique<kx::platform::FileRegistryBackend>(folder));
    reg->SetRootPath("\\Software\\Zoma\\Kaleidopix");
    return reg;
}

TEST(SettingsProcesses, KilledWriterLeavesOldOrNewValueOfEveryKey)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/kaleidopix/";
    constexpr int kKeys = 20;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Keys of their own for each round, so what a round finds never depends on how far an
        // earlier writer got before it was killed.
        const QString prefix = QString("R%1K").arg(round);
        {
            auto reg = openStore(folder);
            for (int k = 0; k < kKeys; ++k) {
                reg->WriteInteger("Stress", prefix + QString::number(k), 0);
                reg->WriteString("Stress", prefix + QString::number(k) + "S", "pass 0");
            }
        }
        QProcess writer;
        writer.start(kWriter, {folder, prefix, "100000", QString::number(kKeys)});
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(writer.waitForReadyRead(20000));
        // Let it get well into its loop, then kill it without warning.
        QThread::msleep(50 + 37 * round);
        ::kill(static_cast<pid_t>(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(20000));

        EXPECT_TRUE(QDir(folder).entryList({"*.damaged-*"}, QDir::Files).isEmpty()) << "store file was damaged";
        auto reg = openStore(folder);
        // Keys are written in order, so a pass that was cut short leaves a run of the new value
        // followed by the old one: never lower further on, never more than one apart.
        int first = -1;
        int previous = -1;
        for (int k = 0; k < kKeys; ++k) {
            const int v = reg->ReadInteger("Stress", prefix + QString::number(k), -1);
            ASSERT_GE(v, 0) << "key " << k << " lost";
            if (first < 0)
                first = v;
            if (previous >= 0) {
                EXPECT_LE(v, previous) << "key " << k;
            }
            EXPECT_GE(v, first - 1) << "key " << k;
            previous = v;
            const QString s = reg->ReadString("Stress", prefix + QString::number(k) + "S", "");
            EXPECT_TRUE(s == QString("pass %1").arg(v) || s == QString("pass %1").arg(v - 1))
                << qPrintable(s) << " for " << v;
        }
        // Earlier rounds' keys are untouched by this round's writer.
        for (int r = 0; r < round; ++r)
            EXPECT_GE(reg->ReadInteger("Stress", QString("R%1K0").arg(r), -1), 0);
    }
}

TEST(SettingsProcesses, TwoWritersAtOnceLoseNothing)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/kaleidopix/";
    constexpr int kPasses = 15;
    constexpr int kKeys = 10;
    QProcess a;
    QProcess b;
    a.start(kWriter, {folder, "A", QString::number(kPasses), QString::number(kKeys)});
    b.start(kWriter, {folder, "B", QString::number(kPasses), QString::number(kKeys)});
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);
    auto reg = openStore(folder);
    for (const char* p : {"A", "B"}) {
        for (int k = 0; k < kKeys; ++k) {
            EXPECT_EQ(reg->ReadInteger("Stress", QString("%1%2").arg(p).arg(k), -1), kPasses) << p << k;
            EXPECT_EQ(reg->ReadString("Stress", QString("%1%2S").arg(p).arg(k), ""), QString("pass %1").arg(kPasses));
        }
    }
}

} // namespace
