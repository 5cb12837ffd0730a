/*
 * Writes _NET_WM_STATE directly over Qt's XCB connection. That connection exists only in a build
 * with XCB that is running on X11; otherwise the call does nothing.
 */
#include "browse/fullscreen/CompanionWindowHints.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef KX_HAVE_XCB
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#endif

namespace kx::fullscreen {

#ifdef KX_HAVE_XCB
namespace {

// Interns the atom with a blocking round trip, using only_if_exists 0 so the server creates the
// atom if it is missing. A failed reply gives XCB_ATOM_NONE. XCB allocates the reply with malloc,
// so it is released with free, which also accepts null.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace
#endif

void KeepOffTaskbar(QWidget* window)
{
#ifdef KX_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t skip[] = {atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                               atomNamed(connection, "_NET_WM_STATE_SKIP_PAGER")};
    // If any atom could not be obtained, the window's state is left untouched.
    if (state == XCB_ATOM_NONE || skip[0] == XCB_ATOM_NONE || skip[1] == XCB_ATOM_NONE)
        return;
    // Set on the window while it is unmapped: Qt adds its own states to these when it maps it.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), state, XCB_ATOM_ATOM, 32,
                        2, skip);
    // The property was replaced with exactly these two atoms (format 32, count 2). Flushing sends
    // the request now, ahead of Qt's map request.
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

} // namespace kx::fullscreen
