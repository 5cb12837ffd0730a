/*
 * Keeps the last percentage shown and forwards a new value to the optional callback only when it
 * passes the throttling rule. Row and step positions are first turned into rounded percentages.
 */
#include "workshop/Glowbench_Progress.h"

#include "workshop/GlowbenchPixel.h"

namespace kx::workshop {

void TGlowbench_Progress::ResetProgress()
{
    m_shown = 0;
    if (m_callback)
        m_callback(0);
}

void TGlowbench_Progress::ReportProgress(int percent)
{
    // Example: with 30 shown, 35 is dropped and 40 is sent.
    if (percent > 96 || percent >= m_shown + 10) {
        m_shown = percent;
        if (m_callback)
            m_callback(percent);
    }
}

void TGlowbench_Progress::RowStarted(int row, int height)
{
    if (height <= 1)
        return;
    ReportProgress(RoundEven(static_cast<double>(row) / (height - 1) * 100.0));
}

void TGlowbench_Progress::StepStarted(long long step, long long total)
{
    if (total <= 0)
        return;
    ReportProgress(RoundEven(static_cast<double>(step) / static_cast<double>(total) * 100.0));
}

} // namespace kx::workshop
