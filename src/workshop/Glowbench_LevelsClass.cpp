/*
 * Maps pixel values through per-channel levels records. Each record stretches its input range,
 * applies gamma and then maps into its output range; the red, green or blue record runs before the
 * master record 0. The setters store one field each under its cap. Apply rebuilds three 256-entry
 * tables from Evaluate and maps the bitmap through them. GammaToPosition and PositionToGamma
 * convert between a gamma and the middle slider thumb on a log10 scale centred between the outer
 * thumbs.
 */
#include "workshop/Glowbench_LevelsClass.h"

#include "workshop/GlowbenchLut.h"
#include "workshop/GlowbenchPixel.h"

#include <algorithm>
#include <cmath>

namespace kx::workshop {

void TGlowbench_LevelsClass::Reset()
{
    m_records.fill(Record{});
}

void TGlowbench_LevelsClass::SetLowInput(int index, int value)
{
    if (index >= 0 && index < 4)
        m_records[static_cast<size_t>(index)].lowInput = ClampInt(value, 0, 253);
}

void TGlowbench_LevelsClass::SetGamma(int index, float value)
{
    if (index >= 0 && index < 4)
        m_records[static_cast<size_t>(index)].gamma = std::min(value, 9.99f);
}

void TGlowbench_LevelsClass::SetHighInput(int index, int value)
{
    if (index >= 0 && index < 4)
        m_records[static_cast<size_t>(index)].highInput = ClampInt(value, 2, 255);
}

void TGlowbench_LevelsClass::SetLowOutput(int index, int value)
{
    if (index >= 0 && index < 4)
        m_records[static_cast<size_t>(index)].lowOutput = ClampInt(value, 0, 253);
}

void TGlowbench_LevelsClass::SetHighOutput(int index, int value)
{
    if (index >= 0 && index < 4)
        m_records[static_cast<size_t>(index)].highOutput = ClampInt(value, 2, 255);
}

int TGlowbench_LevelsClass::GammaToPosition(int low, int high, float gamma)
{
    const double half = (high - low + 1) / 2.0;
    const double mid = low + half;
    // With low 0 and high 255, half and mid are both 128. Gamma 1 gives 128, gamma 10 gives 128 *
    // -1 + 128 = 0, and gamma 0.1 gives 256, which is then clamped to 255.
    const double pos = half * std::log10(1.0 / static_cast<double>(gamma)) + mid;
    // A negative gamma makes log10 return NaN, so the thumb falls back to the middle.
    if (std::isnan(pos))
        return ClampInt(RoundEven(mid), std::min(low, high), std::max(low, high));
    const int lo = std::min(low, high);
    const int hi = std::max(low, high);
    return ClampRound(pos, lo, hi);
}

float TGlowbench_LevelsClass::PositionToGamma(int low, int position, int high)
{
    const double half = (high - low + 1) / 2.0;
    // Thumbs that crossed leave no slider to measure on; neutral is the only sensible answer.
    if (!(half > 0))
        return 1.0f;
    const double mid = low + half;
    const int p = ClampInt(position, low, high);
    // This is the inverse of GammaToPosition: with low 0 and high 255, position 0 gives 1 / 10^-1
    // = 10, and position 128 gives 1.
    return static_cast<float>(1.0 / std::pow(10.0, (p - mid) / half));
}

double TGlowbench_LevelsClass::transfer(const Record& r, double x)
{
    const double e = 255.0 * x;
    double f;
    // Equal input thumbs would divide by zero, so the value is only shifted instead.
    if (r.highInput == r.lowInput)
        f = e - r.lowInput;
    else
        f = (e - r.lowInput) / (r.highInput - r.lowInput);
    if (r.gamma != 0.0f) {
        const double inv = 1.0 / static_cast<double>(r.gamma);
        // The sign is mirrored around the power so that values below lowInput stay negative
        // instead of turning into NaN.
        f = f >= 0 ? std::pow(f, inv) : -std::pow(-f, inv);
    }
    // In both branches f 0 lands on lowOutput and f 1 lands on highOutput. Results are not clamped
    // here.
    if (r.highOutput >= r.lowOutput)
        f = f * (r.highOutput - r.lowOutput) + r.lowOutput;
    else
        f = r.lowOutput - f * (r.lowOutput - r.highOutput);
    return f / 255.0;
}

double TGlowbench_LevelsClass::Evaluate(int channel, double x) const
{
    // Channel 0 or any other number goes through the master record only.
    if (channel >= 1 && channel <= 3)
        x = transfer(m_records[static_cast<size_t>(channel)], x);
    return transfer(m_records[0], x);
}

void TGlowbench_LevelsClass::buildTables()
{
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            m_tables[static_cast<size_t>(c)][static_cast<size_t>(v)] = ClampRoundByte(255.0 * Evaluate(c + 1, v / 255.0));
}

void TGlowbench_LevelsClass::Apply(QImage& bitmap, TGlowbench_Progress* progress)
{
    // The tables are rebuilt even when the bitmap cannot be converted, so table() always matches
    // the current records.
    buildTables();
    if (!Ensure24(bitmap))
        return;
    ApplyTables(bitmap, m_tables[0], m_tables[1], m_tables[2], progress);
}

} // namespace kx::workshop
