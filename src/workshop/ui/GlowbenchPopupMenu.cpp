/*
 * Builds the workshop window's right-click menu from scratch, reading the window's state once at
 * build time to decide which actions are enabled; nothing updates them while the menu stays open.
 * Every action is connected, with the window as its context object, to a lambda that calls one
 * window method, so a connection ends when the window is destroyed. The menu is parented to the
 * window but handed back through the returned pointer, which the caller keeps. Adjustments are
 * built from fixed tables of caption and adjustment value, and external programs from the host's
 * caption list.
 */
#include "workshop/ui/GlowbenchPopupMenu.h"

#include "workshop/ui/FrmGlowbench_FileList.h"
#include "workshop/ui/FrmGlowbench_Main.h"
#include "workshop/ui/GlowbenchHost.h"

#include <QGuiApplication>
#include <algorithm>

namespace kx::workshop {

namespace {
// Fixed zoom percentages, listed in this order under the scale submenu; all are whole numbers, so
// the int cast for the caption loses nothing.
constexpr double kFixedZooms[] = {10, 25, 50, 75, 100, 125, 150, 175, 200, 250, 300};
// Number of external-program slots offered; a slot without a caption becomes a hidden item.
constexpr int kExternalPrograms = 5;
} // namespace

std::unique_ptr<QMenu> BuildGlowbenchPopupMenu(TFrmGlowbench_Main& w, IGlowbenchHost* host)
{
    using Adjustment = TFrmGlowbench_Main::Adjustment;
    auto menu = std::make_unique<QMenu>(&w);
    QMenu* m = menu.get();
    // Nothing that reads or changes the picture or its file while a load or save runs.
    const bool busy = w.Busy();
    const bool loaded = w.Loaded();
    // ready needs a loaded picture and no load or save running, whereas haveFile needs only a file
    // name, so revert, delete and external programs stay available for a file that failed to load.
    const bool ready = loaded && !busy;
    const QString current = w.CurrentFile();
    const bool haveFile = !current.isEmpty() && !busy;
    const TFrmGlowbench_FileList& strip = w.FileList();
    // Shared helper: adds an action run in the window's context, sets its enabled state and
    // returns it so callers can change visibility too.
    auto add = [&w](QMenu* into, const QString& text, bool enabled, auto slot) {
        QAction* a = into->addAction(text, &w, slot);
        a->setEnabled(enabled);
        return a;
    };
    // Enabled only when the strip has an entry after the current one: index 3 of 5 gives 4 < 5,
    // enabled; index 4 gives 5 < 5, disabled.
    add(m, QStringLiteral("载入下幅图片"), !busy && strip.CurrentIndex() + 1 < strip.Count(), [&w] { w.NextPicture(); });
    m->addSeparator();
    QMenu* edit = m->addMenu(QStringLiteral("操作/保存"));
    add(edit, QStringLiteral("取消最后一次进行的修改"), w.CanUndo(), [&w] { w.Undo(); });
    add(edit, QStringLiteral("重做最后一次被恢复的操作"), w.CanRedo(), [&w] { w.Redo(); });
    add(edit, QStringLiteral("从硬盘文件中重新载入图像"), haveFile, [&w] { w.Revert(); });
    edit->addSeparator();
    // Saving under the same name needs at least one modification, while the numbered save is
    // allowed on an unchanged picture.
    add(edit, QStringLiteral("以原名保存文件"), ready && w.ModificationCounter() > 0, [&w] { w.SaveUnderName(); });
    add(edit, QStringLiteral("文件名递增添加序号保存"), ready, [&w] { w.SaveNumbered(); });
    struct Item {
        const char* text;
        Adjustment adjustment;
    };
    // Each group is a submenu disabled as a whole when not ready, with each item disabled as well;
    // the adjustment is copied into the lambda because the initializer list ends with the call.
    auto group = [&](const QString& title, std::initializer_list<Item> items) {
        QMenu* g = m->addMenu(title);
        g->setEnabled(ready);
        for (const Item& i : items) {
            const Adjustment a = i.adjustment;
            // The table holds UTF-8 char strings, so each caption is converted here.
            add(g, QString::fromUtf8(i.text), ready, [&w, a] { w.RunAdjustment(a); });
        }
    };
    group(QStringLiteral("亮度调整"), {{"色阶调整(曝光不足或照片发灰) ...", Adjustment::Levels},
                                      {"补光板(照片局部曝光不足) ...", Adjustment::AddSomeLight},
                                      {"亮度/对比度 ...", Adjustment::Brightness}});
    group(QStringLiteral("色彩调整"), {{"数码特效 ...", Adjustment::SpecialEffects},
                                      {"人像肤色调整(白里透红,与众不同)...", Adjustment::SkinTone},
                                      {"色彩平衡(偏色及颜色渲染) ...", Adjustment::ColorBalance},
                                      {"色相/饱和度 ...", Adjustment::HueSaturation},
                                      {"白平衡单点取样调整 ...", Adjustment::WhiteBalanceByPoint},
                                      {"Nikon 5700人像偏红修正 ...", Adjustment::CameraCorrection},
                                      {"通道混合器 ...", Adjustment::ChannelMixer},
                                      {"照片偏色调整(偏红/偏黄/偏蓝/偏绿)...", Adjustment::ColorCast},
                                      {"自动白平衡", Adjustment::AutoWhiteBalance},
                                      {"自动曝光(使图片更鲜明清晰)", Adjustment::AutoExposure}});
    group(QStringLiteral("其它调整"), {{"超级锐化 ...", Adjustment::Sharpen}});
    QMenu* turn = m->addMenu(QStringLiteral("旋转/翻转"));
    // Same rule as the adjustment groups: the whole rotate submenu follows ready.
    turn->setEnabled(ready);
    using kx::imaging::Turn;
    add(turn, QStringLiteral("顺时针90度"), ready, [&w] { w.Rotate(Turn::Clockwise90); });
    add(turn, QStringLiteral("顺时针180度"), ready, [&w] { w.Rotate(Turn::Half); });
    add(turn, QStringLiteral("逆时针90度"), ready, [&w] { w.Rotate(Turn::CounterClockwise90); });
    add(turn, QStringLiteral("左右翻转"), ready, [&w] { w.Rotate(Turn::MirrorLeftRight); });
    add(turn, QStringLiteral("上下翻转"), ready, [&w] { w.Rotate(Turn::MirrorTopBottom); });
    // The histogram needs only a loaded picture, so it stays enabled while a load or save is
    // running.
    add(m, QStringLiteral("显示曝光直方图"), loaded, [&w] { w.ShowHistogram(); });
    QMenu* files = m->addMenu(QStringLiteral("文件操作"));
    add(files, QStringLiteral("从硬盘中删除文件"), haveFile, [&w] {
        // Shift is read when the action fires, not when the menu is built, and decides the flag
        // passed to DeleteCurrent.
        w.DeleteCurrent(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    // Needs a host and a file name but not the idle state, unlike the other file actions.
    add(files, QStringLiteral("加入到图像收集篮"), host && !current.isEmpty(), [&w] { w.AddCurrentToBasket(); });
    QMenu* external = m->addMenu(QStringLiteral("调用外部程序"));
    // With no host the list is empty, so all five slots get empty captions below and are hidden.
    const QStringList captions = host ? host->ExternalProgramCaptions() : QStringList();
    for (int slot = 0; slot < kExternalPrograms; ++slot) {
        // value() yields an empty string for a slot past the end of the list, so a short list
        // simply hides the remaining slots.
        QAction* a = add(external, captions.value(slot), haveFile, [&w, slot] { w.RunExternal(slot); });
        a->setVisible(!captions.value(slot).isEmpty());
    }
    // The submenu itself is shown only when at least one caption is non-empty.
    external->menuAction()->setVisible(std::any_of(captions.begin(), captions.end(), [](const QString& c) { return !c.isEmpty(); }));
    QMenu* zoom = m->addMenu(QStringLiteral("缩    放"));
    add(zoom, QStringLiteral("放    大"), loaded, [&w] { w.ZoomIn(); });
    add(zoom, QStringLiteral("缩    小"), loaded, [&w] { w.ZoomOut(); });
    add(zoom, QStringLiteral("实际大小"), loaded, [&w] { w.SetZoomMode(GlowbenchZoomMode::ActualSize); });
    add(zoom, QStringLiteral("适应窗口"), loaded, [&w] { w.SetZoomMode(GlowbenchZoomMode::FitWindow); });
    add(zoom, QStringLiteral("充满窗口"), loaded, [&w] { w.SetZoomMode(GlowbenchZoomMode::FillWindow); });
    QMenu* fixed = zoom->addMenu(QStringLiteral("比例缩放"));
    for (double z : kFixedZooms)
        add(fixed, QStringLiteral("%1%").arg(int(z), 3), loaded, [&w, z] { w.SetZoomMode(GlowbenchZoomMode::Fixed, z); });
    m->addSeparator();
    // Exit is always enabled, busy or not.
    add(m, QStringLiteral("退    出"), true, [&w] { w.close(); });
    return menu;
}

} // namespace kx::workshop
