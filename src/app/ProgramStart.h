#pragma once
#include <QByteArray>
#include <QString>
#include <memory>

namespace kx::browse {
class TFrmMain;
}
namespace kx::platform {
class InstanceServer;
}

namespace kx::app {

class TKaleidopixApplication;

// The program's entry sequence and its end: global set-up, the start-up check (one instance
// per user; a later start hands its file to the first one and ends), window creation and
// preparation, each object loading its settings, the message loop, and the release of the
// windows in reverse order of creation.
class TProgramStart {
public:
    TProgramStart(int& argc, char** argv);
    ~TProgramStart();
    int Run();

    // Start-up check results.
    static constexpr int kContinue = 0;
    static constexpr int kSecondInstance = 3;
    // How long after the window is shown the settings changed by the start are written.
    static constexpr int kStartSettleMs = 3000;

private:
    void GlobalSetUp();
    int StartUpCheck();
    void CreateWindows();
    void PrepareMainWindow();
    void AfterCreation();
    void ReleaseWindows();

    int& argc_;
    char** argv_;
    QByteArray fileArgument_;  // the first argument's native bytes, made absolute
    std::unique_ptr<TKaleidopixApplication> app_;
    kx::browse::TFrmMain* frmMain_ = nullptr;
    kx::platform::InstanceServer* server_ = nullptr;
};

} // namespace kx::app
