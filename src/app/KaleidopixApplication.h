#pragma once
#include <QApplication>

namespace kx::app {

// The application object. An exception that escapes an event handler is discarded here and the
// program carries on, so one failing command never takes the whole program down.
// Qt's own texts (standard buttons, file dialogs) speak Chinese like the rest of the program.
class TKaleidopixApplication : public QApplication {
public:
    TKaleidopixApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Loads Qt's Simplified Chinese translations (the distribution's Qt translations) into the
// application and makes Chinese the default locale; false when they are not installed.
bool InstallQtTranslations(QCoreApplication& app);

} // namespace kx::app
