#pragma once
#include <QString>
#include <cstdint>

namespace kx::platform {

// Keeps the desktop's screen saver and display power-down away while something is being watched,
// through the freedesktop screen-saver service on the session bus. Without a session bus or the
// service nothing happens and Inhibit reports false.
class TScreenSaverInhibitor {
public:
    virtual ~TScreenSaverInhibitor();
    // Asks for the inhibition once; a second call while held does nothing.
    virtual bool Inhibit(const QString& reason);
    // Gives the inhibition back; nothing when none is held.
    virtual void Release();
    bool Held() const { return held_; }

protected:
    bool held_ = false;

private:
    uint32_t cookie_ = 0;
};

} // namespace kx::platform
