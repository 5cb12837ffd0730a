#pragma once
#include <functional>

namespace kx::workshop {

// The workshop's load meter as the pixel passes see it. The window attaches a callback that
// shows the percentage; the meter filters small steps so a pass does not repaint per row.
class TGlowbench_Progress {
public:
    using Callback = std::function<void(int percent)>;

    TGlowbench_Progress() = default;
    explicit TGlowbench_Progress(Callback callback) : m_callback(std::move(callback)) {}

    void SetCallback(Callback callback) { m_callback = std::move(callback); }

    // Sets the meter back to 0.
    void ResetProgress();
    // Moves the meter only when the new value is above 96 or at least 10 above the shown one.
    void ReportProgress(int percent);
    // The row rule of a pass: after starting row r of h rows, report round(r / (h - 1) * 100).
    void RowStarted(int row, int height);
    // Position n of a pass of total steps, as round(n / total * 100).
    void StepStarted(long long step, long long total);

    int Shown() const { return m_shown; }

private:
    Callback m_callback;
    int m_shown = 0;
};

} // namespace kx::workshop
