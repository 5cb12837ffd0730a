/*
 * Builds the application object, which installs Qt's Chinese catalogue when it is constructed and
 * swallows any exception thrown during event delivery.
 */
#include "app/KaleidopixApplication.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kx::app {

TKaleidopixApplication::TKaleidopixApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    if (!InstallQtTranslations(*this))
        qWarning("kaleidopix: Qt's Chinese translations are not installed; standard buttons stay in English");
}

bool InstallQtTranslations(QCoreApplication& app)
{
    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    QLocale::setDefault(chinese);
    // The translator is parented to the application so it lives as long as the application does;
    // when loading fails it is deleted here rather than left behind as an unused child.
    auto* translator = new QTranslator(&app);
    // "qt" is the distribution's catalogue that pulls in qtbase and the other modules.
    if (!translator->load(chinese, QStringLiteral("qt"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool TKaleidopixApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Reports the event as not handled, and the exception is dropped without any message.
        return false;
    }
}

} // namespace kx::app
