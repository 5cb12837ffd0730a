/*
 * Counts how often each value occurs in each channel of a picture and draws one of the histograms
 * as one-pixel-wide bars. Compute must run before Draw. Clear, which Compute calls first, zeroes
 * the counts, largest and mean.
 */
#include "workshop/Glowbench_HistogramBase.h"

#include "workshop/GlowbenchPixel.h"

#include <QPainter>
#include <algorithm>

namespace kx::workshop {

void TGlowbench_HistogramBase::Clear()
{
    for (Histogram& h : m_hist) {
        h.counts.fill(0);
        h.largest = 0;
        h.mean = 0.0;
    }
}

// A null picture leaves every histogram zeroed. Other formats are converted to a BGR888 copy, so
// bytes are read blue, green, red. Scan lines are fetched row by row, which skips any row padding.
void TGlowbench_HistogramBase::Compute(const QImage& source)
{
    Clear();
    if (source.isNull())
        return;
    QImage converted;
    const QImage* image = &source;
    if (source.format() != QImage::Format_BGR888) {
        converted = source.convertToFormat(QImage::Format_BGR888);
        image = &converted;
    }
    const int w = image->width();
    const int h = image->height();
    auto& red = m_hist[1].counts;
    auto& green = m_hist[2].counts;
    auto& blue = m_hist[3].counts;
    for (int y = 0; y < h; ++y) {
        const uint8_t* p = image->constScanLine(y);
        for (int x = 0; x < w; ++x, p += 3) {
            ++blue[p[0]];
            ++green[p[1]];
            ++red[p[2]];
        }
    }
    // Histogram 0 adds the three channels, so its counts total three times the pixel count.
    for (size_t i = 0; i < 256; ++i)
        m_hist[0].counts[i] = red[i] + green[i] + blue[i];
    const double pixels = static_cast<double>(w) * h;
    for (size_t k = 0; k < 4; ++k) {
        m_hist[k].largest = *std::max_element(m_hist[k].counts.begin(), m_hist[k].counts.end());
        // mean is the average count per bin, the total count divided by 256.
        m_hist[k].mean = (k == 0 ? pixels * 3.0 : pixels) / 256.0;
    }
}

void TGlowbench_HistogramBase::Draw(QPainter& painter, int boxHeight, int index, bool highlight,
                                    const QColor& pen) const
{
    if (index < 0 || index > 3 || boxHeight <= 0)
        return;
    const Histogram& hist = m_hist[static_cast<size_t>(index)];
    if (hist.largest == 0)
        return;
    // Bars are scaled to the largest count unless it exceeds four times the mean, so a single
    // spike does not flatten the rest; taller bars are then cut by the clip. Example: 100 x 100
    // pixels give a red mean of 39.06, so the scale is 156 unless the largest count is lower.
    double scale = hist.largest;
    if (4.0 * hist.mean < scale)
        scale = RoundEven(4.0 * hist.mean);
    // A picture of a handful of pixels has a mean that rounds to nothing; one count is the least scale.
    if (scale < 1.0)
        scale = 1.0;
    const int bottom = boxHeight - 1;
    // save and restore keep the clip and other painter state from reaching the caller.
    painter.save();
    painter.setClipRect(QRect(0, 0, 256, boxHeight), Qt::IntersectClip);
    for (int i = 0; i < 256; ++i) {
        const int count = hist.counts[static_cast<size_t>(i)];
        if (count <= 0)
            continue;
        // The upper bound keeps the height of a very tall bar within int range before the clip
        // cuts it.
        const int hgt = ClampRound(bottom * (count / scale), 0, 1 << 20);
        if (hgt == 0)
            continue;
        // from y = H-1 up to H-1-hgt, that end excluded: rows H-hgt .. H-1
        const int top = std::max(0, boxHeight - hgt);
        painter.fillRect(QRect(i, top, 1, boxHeight - top), pen);
        // The white cap marks the bar's top row and is drawn only when that row lies inside the
        // box.
        if (highlight && hgt > 1 && boxHeight - hgt >= 0)
            painter.fillRect(QRect(i, boxHeight - hgt, 1, 1), Qt::white);
    }
    painter.restore();
}

} // namespace kx::workshop
