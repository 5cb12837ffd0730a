#pragma once
#include <QApplication>

namespace kx::app {

// The application object. An exception that escapes an event handler is discarded here and the
// program carries on, so one failing command never takes the whole program down.
class TKaleidopixApplication : public QApplication {
public:
    TKaleidopixApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kx::app
