/*
 * Owns four width-by-height planes of 16-bit values and frees them on request.
 */
#include "workshop/Glowbench_LabPlanes.h"

#include <cstddef>
#include <new>
#include <stdexcept>

namespace kx::workshop {

bool TGlowbench_LabPlanes::Allocate(int width, int height)
{
    // Releasing first means a rejected or failed call leaves no planes and a size of 0 x 0, which
    // isAllocated reports as false.
    Release();
    if (width <= 0 || height <= 0)
        return false;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    try {
        m_l.resize(n);
        m_a.resize(n);
        m_b.resize(n);
        m_blurred.resize(n);
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    } catch (const std::length_error&) {
        Release();
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

void TGlowbench_LabPlanes::Release()
{
    m_width = m_height = 0;
    // Swapping with an empty vector frees the capacity, which clear would keep.
    std::vector<int16_t>().swap(m_l);
    std::vector<int16_t>().swap(m_a);
    std::vector<int16_t>().swap(m_b);
    std::vector<int16_t>().swap(m_blurred);
}

} // namespace kx::workshop
