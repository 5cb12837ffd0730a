#pragma once
// A picture display over a real view whose area (client size minus 2) is 800 x 600, with the
// list the test stands in for, and the plain camera-sized JPEGs the display tests load.
#include "browse/PictureDisplay.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageView.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace kx::browse::testing {

inline QString writeJpeg(const QString& path, int w, int h)
{
    kx::imaging::Bitmap b = kx::imaging::makeBitmap(w, h);
    b.fill(QColor(40, 90, 160));
    EXPECT_EQ(kx::imaging::encodeFile(path, b), kx::imaging::ImageError::None);
    return path;
}

// Asks the display for path's picture and waits for its answer: the load result, Unchanged when
// the picture was already shown as wanted. An answer that never comes fails the test.
inline int RequestAndWait(TPictureDisplay& d, const QString& path, int timeoutMs = 10000)
{
    bool came = false;
    int result = -100;
    const QMetaObject::Connection c =
        QObject::connect(&d, &TPictureDisplay::pictureRequestDone, [&](const QString& answered, int r) {
            if (answered == path) {
                came = true;
                result = r;
            }
        });
    d.RequestPicture(path);
    const bool answered = QTest::qWaitFor([&] { return came; }, timeoutMs);
    QObject::disconnect(c);
    EXPECT_TRUE(answered) << "never answered: " << path.toStdString();
    if (result == TPictureDisplay::Done && d.LastRequestUnchanged())
        return TPictureDisplay::Unchanged;
    return result;
}

template <class ListHost>
struct DisplayOverView {
    DisplayOverView()
    {
        view.resize(802, 602);
        view.setScrollBarsShown(false);
        d.SetView(&view);
        d.SetHost(&list);
    }
    ListHost list;
    kx::imaging::ImageView view;
    TPictureDisplay d;
};

} // namespace kx::browse::testing
