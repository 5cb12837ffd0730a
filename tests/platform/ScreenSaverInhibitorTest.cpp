/*
 * Tests kx::platform::TScreenSaverInhibitor against a private session bus. The suite fixture
 * starts one dbus-daemon, puts its address in DBUS_SESSION_BUS_ADDRESS, and skips every test when
 * no address could be read. One test has no service on the bus. The other exports FakeScreenSaver
 * from its own thread and connection, then checks that Inhibit sends one request however often it
 * is called and that Release hands back the service's cookie.
 */
#include "platform/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// A stand-in for the desktop's screen-saver service, answering on its own thread.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Atomic because the slots run on the service thread while the test thread reads the counters.
    std::atomic<int> inhibits{0}, releases{0};
    std::atomic<uint> lastReleased{0};
public slots:
    uint Inhibit(const QString&, const QString&)
    {
        ++inhibits;
        // A fixed cookie, so the test can check that UnInhibit is later called with this same
        // value.
        return 4242;
    }
    void UnInhibit(uint cookie)
    {
        lastReleased = cookie;
        ++releases;
    }
};

// A private session bus for the whole test binary; none when dbus-daemon is missing.
class PrivateBus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        // With no daemon, address stays empty and SetUp skips each test.
        if (daemon.isEmpty())
            return;
        bus = new QProcess;
        // --nofork keeps the daemon as this child process so kill() stops it; --print-address
        // writes the bus address as the first output line.
        bus->start(daemon, {"--session", "--nofork", "--print-address"});
        if (!bus->waitForStarted(5000) || !bus->waitForReadyRead(5000))
            return;
        // readLine takes that first line; trimmed() drops its newline.
        address = QString::fromUtf8(bus->readLine()).trimmed();
        // Set for the whole process, so session-bus connections opened later in this test binary
        // reach the private bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
    static void TearDownTestSuite()
    {
        if (bus) {
            bus->kill();
            // Waiting reaps the killed daemon before the QProcess is deleted.
            bus->waitForFinished(5000);
            delete bus;
            bus = nullptr;
        }
    }
    void SetUp() override
    {
        // Also empty when the daemon did not start or print within 5000 ms.
        if (address.isEmpty())
            GTEST_SKIP() << "no dbus-daemon for a private session bus";
    }
    static inline QProcess* bus = nullptr;
    static inline QString address;
};

TEST_F(PrivateBus, WithoutTheServiceNothingIsHeld)
{
    kx::platform::TScreenSaverInhibitor inhibitor;
    EXPECT_FALSE(inhibitor.Inhibit("slide show"));
    EXPECT_FALSE(inhibitor.Held());
    inhibitor.Release();  // harmless
}

TEST_F(PrivateBus, InhibitsOnceAndGivesTheSameCookieBack)
{
    QThread serviceThread;
    serviceThread.start();
    auto* fakeObject = new FakeScreenSaver;
    fakeObject->moveToThread(&serviceThread);
    FakeScreenSaver& fake = *fakeObject;
    // A separate named connection owns the service name, so the fake answers as another peer on
    // the bus.
    QDBusConnection service = QDBusConnection::connectToBus(address, "fake-screensaver");
    ASSERT_TRUE(service.isConnected());
    // ExportAllSlots makes Inhibit and UnInhibit callable over the bus.
    ASSERT_TRUE(service.registerObject("/org/freedesktop/ScreenSaver", fakeObject, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService("org.freedesktop.ScreenSaver"));
    {
        kx::platform::TScreenSaverInhibitor inhibitor;
        EXPECT_TRUE(inhibitor.Inhibit("slide show"));
        EXPECT_TRUE(inhibitor.Inhibit("slide show"));  // held already: no second request
        EXPECT_TRUE(inhibitor.Held());
        EXPECT_EQ(fake.inhibits, 1);
        inhibitor.Release();
        EXPECT_FALSE(inhibitor.Held());
    }
    // The release is sent without waiting for an answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.releases == 1; }, 5000));
    EXPECT_EQ(fake.lastReleased, 4242u);
    service.unregisterService("org.freedesktop.ScreenSaver");
    QDBusConnection::disconnectFromBus("fake-screensaver");
    // The object lives on serviceThread, so it is deleted there; the blocking call returns only
    // after the delete, before the thread is stopped.
    QMetaObject::invokeMethod(fakeObject, [fakeObject] { delete fakeObject; }, Qt::BlockingQueuedConnection);
    serviceThread.quit();
    serviceThread.wait();
}

} // namespace

#include "ScreenSaverInhibitorTest.moc"
