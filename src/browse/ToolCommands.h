#pragma once
// The main window's commands that open the batch tools (file, EXIF and image tools, the
// exports): each menu item and tool-bar button is found by its object name, enabled and
// connected to its tool, which opens through OpenToolWindow with the selection or the basket.
#include "browse/ToolWindowHost.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace kx::exif {
class CExifInfo;
}
namespace kx::common {
class TKLX_DataModule;
struct TBatchToolServices;
}

namespace kx::browse {

class TFrmMain;
class TMainBrowser;

class TToolCommands : public QObject {
    Q_OBJECT
public:
    // window: the main window holding the menus, tool bar and popup menus of `browser`.
    TToolCommands(TMainBrowser& browser, TFrmMain& window);
    ~TToolCommands() override;

    // Opens the batch tool behind the command with this object name on the selection or the
    // basket; false when no batch tool belongs to that name.
    bool Open(const QString& command, ToolFiles source);

private:
    template <typename RunTool>
    int runBatchTool(ToolFiles source, RunTool&& run);
    void wire(const QString& objectName, const QString& command, ToolFiles source);

    TMainBrowser& browser_;
    TFrmMain& window_;
    // Used only when the start sequence made none (a window opened without the program).
    std::unique_ptr<kx::exif::CExifInfo> ownEngine_;
    std::unique_ptr<kx::common::TKLX_DataModule> ownDataModule_;
};

} // namespace kx::browse
