#pragma once
// How a tool window opens from the main window
// =============================================
// Every window that a menu, the tool bar or a popup of the main window opens modally (the file
// tools, the EXIF tools and their display configuration, the image tools, the exports, the
// workshop, the wallpaper window, the help window) opens through OpenToolWindow below, and through
// nothing else:
//
//     OpenToolWindow(host, ToolFiles::Selection,
//                    [&](QWidget* owner, const QStringList& files) {
//                        auto tool = std::make_unique<TFrmRenameFile>(owner);
//                        tool->AddFiles(files);
//                        return tool;
//                    });
//
// The bracket it runs is the same for every tool:
//   0. during a slide show nothing opens (the show owns the screen and moves the selection);
//   1. the main window turns busy: navigation keys, folder refreshes and hand-overs from a second
//      instance wait (or are dropped) while the tool is open;
//   2. the tool gets the full paths of the name list's selected entries in list order, or the
//      image basket's files for the basket menu's commands (with the hourglass while it takes
//      them, since a tool may read every file's header);
//   3. the tool runs modally and is freed when it closes;
//   4. busy ends even when the tool throws: a folder refresh that arrived meanwhile is served and
//      the focus goes back to the name list or the thumbnail grid.
// An optional `finish(tool, result)` runs after the tool closed and before busy ends, for the
// caller's own follow-up (saving what the tool edited, refilling a panel).
//
// Tool code includes only this header; the main window (TMainBrowser) is the host, tests bring
// their own.
#include "browse/ui/BusyGuards.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <type_traits>
#include <utility>

namespace kx::browse {

// Which files a tool window starts with.
enum class ToolFiles {
    None,       // the tool works on no file list (a settings dialog)
    Selection,  // the name list's selected entries, in list order
    Basket,     // the image basket's files
};

class IToolWindowHost {
public:
    virtual ~IToolWindowHost() = default;
    // A slide show is on: no tool window opens and no sibling program starts.
    virtual bool SlideShowRunning() const = 0;
    // The window a tool window is owned by and centred on.
    virtual QWidget* ToolOwner() = 0;
    // Full paths of the files a tool starts with. Handing over the basket's files marks the
    // basket, so that its next addition asks whether to empty it first.
    virtual QStringList ToolFileList(ToolFiles source) = 0;
    // Busy on: what must not run while a tool is open waits.
    virtual void BeginToolWindow() = 0;
    // Busy off: serves what waited and gives the focus back to the browsing list.
    virtual void EndToolWindow() = 0;
};

namespace detail {
struct NoFinish {
    template <typename Tool>
    void operator()(Tool&, int) const {}
};

class ToolBusyScope {
public:
    explicit ToolBusyScope(IToolWindowHost& host) : host_(host) { host_.BeginToolWindow(); }
    ~ToolBusyScope() { host_.EndToolWindow(); }
    ToolBusyScope(const ToolBusyScope&) = delete;
    ToolBusyScope& operator=(const ToolBusyScope&) = delete;

private:
    IToolWindowHost& host_;
};
} // namespace detail

// Opens the tool made by `factory(owner, files)` (a std::unique_ptr to a QDialog) inside the busy
// bracket described above; returns the tool's exec() result (QDialog::Rejected when the factory
// made none or a slide show is on).
//
// A tool that makes and runs its window itself (a static Run(owner, files, ...)) is given as a
// factory that returns that int result instead: it runs inside the same bracket, no finish.
template <typename Factory, typename Finish = detail::NoFinish>
int OpenToolWindow(IToolWindowHost& host, ToolFiles source, Factory&& factory, Finish&& finish = {})
{
    if (host.SlideShowRunning())
        return QDialog::Rejected;
    detail::ToolBusyScope busy(host);
    const auto takeFiles = [&] {
        TWaitCursor hourGlass(source != ToolFiles::None);
        return source == ToolFiles::None ? QStringList() : host.ToolFileList(source);
    };
    using Made = std::invoke_result_t<Factory, QWidget*, const QStringList&>;
    if constexpr (std::is_integral_v<Made>) {
        const QStringList files = takeFiles();
        return std::forward<Factory>(factory)(host.ToolOwner(), files);
    } else {
        auto tool = [&] {
            const QStringList files = takeFiles();
            return std::forward<Factory>(factory)(host.ToolOwner(), files);
        }();
        if (!tool)
            return QDialog::Rejected;
        const int result = tool->exec();
        std::forward<Finish>(finish)(*tool, result);
        tool.reset();
        return result;
    }
}

} // namespace kx::browse
