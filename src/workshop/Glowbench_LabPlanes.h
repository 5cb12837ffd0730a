#pragma once
#include <cstdint>
#include <vector>

namespace kx::workshop {

// The sharpening dialog's planes: L*, a*, b* (each x200) and the blurred L*, signed 16 bits.
class TGlowbench_LabPlanes {
public:
    // False when the memory cannot be had; the planes are then empty.
    bool Allocate(int width, int height);
    void Release();

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isAllocated() const { return !m_l.empty(); }

    int16_t* L() { return m_l.data(); }
    int16_t* A() { return m_a.data(); }
    int16_t* B() { return m_b.data(); }
    int16_t* Blurred() { return m_blurred.data(); }
    const int16_t* L() const { return m_l.data(); }
    const int16_t* A() const { return m_a.data(); }
    const int16_t* B() const { return m_b.data(); }
    const int16_t* Blurred() const { return m_blurred.data(); }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<int16_t> m_l, m_a, m_b, m_blurred;
};

} // namespace kx::workshop
