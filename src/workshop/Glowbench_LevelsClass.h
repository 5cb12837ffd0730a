#pragma once
#include <QImage>
#include <array>
#include <cstdint>

namespace kx::workshop {

class TGlowbench_Progress;

// Input levels, gamma and output levels per channel; record 0 is the master ("RGB"),
// 1..3 red, green and blue.
class TGlowbench_LevelsClass {
public:
    struct Record {
        int32_t lowInput = 0;
        float gamma = 1.0f;
        int32_t highInput = 255;
        int32_t lowOutput = 0;
        int32_t highOutput = 255;
    };

    TGlowbench_LevelsClass() { Reset(); }

    void Reset();

    // Each setter stores one field of record `index` (0..3, others ignored), clamped to its range.
    void SetLowInput(int index, int value);
    void SetGamma(int index, float value);
    void SetHighInput(int index, int value);
    void SetLowOutput(int index, int value);
    void SetHighOutput(int index, int value);

    const Record& record(int index) const { return m_records[static_cast<size_t>(index & 3)]; }

    // Middle thumb of the input slider for a gamma, and back.
    static int GammaToPosition(int low, int high, float gamma);
    static float PositionToGamma(int low, int position, int high);

    // One value 0..1 through the channel's record (1..3) and then the master record.
    double Evaluate(int channel, double x) const;

    // Builds the three lookup tables and maps every pixel.
    void Apply(QImage& bitmap, TGlowbench_Progress* progress = nullptr);

    const std::array<uint8_t, 256>& table(int channel) const { return m_tables[static_cast<size_t>(channel % 3)]; }

private:
    static double transfer(const Record& r, double x);
    void buildTables();

    std::array<Record, 4> m_records{};
    std::array<std::array<uint8_t, 256>, 3> m_tables{};   // red, green, blue
};

} // namespace kx::workshop
