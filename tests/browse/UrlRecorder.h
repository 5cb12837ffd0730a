#pragma once
// Takes the desktop's URL opening for one scheme while it exists, recording the URLs instead.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

namespace kx::browse::test {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    explicit UrlRecorder(const QString& scheme) : scheme_(scheme) { QDesktopServices::setUrlHandler(scheme_, this, "open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(scheme_); }

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }

private:
    QString scheme_;
};

} // namespace kx::browse::test
