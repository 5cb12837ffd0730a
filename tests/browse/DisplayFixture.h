#pragma once
// A picture display over a real view whose area (client size minus 2) is 800 x 600, with the
// list the test stands in for, and the plain camera-sized JPEGs the display tests load.
#include "browse/PictureDisplay.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageView.h"

#include <QColor>
#include <QString>
#include <gtest/gtest.h>

namespace kx::browse::testing {

inline QString writeJpeg(const QString& path, int w, int h)
{
    kx::imaging::Bitmap b = kx::imaging::makeBitmap(w, h);
    b.fill(QColor(40, 90, 160));
    EXPECT_EQ(kx::imaging::encodeFile(path, b), kx::imaging::ImageError::None);
    return path;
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
