#pragma once
// Which progress values reach a load meter. Decoders report every percent; repainting a status
// bar field that often would cost more than the decode, so only these pass.
namespace kx::common {

// 0, 1, 2, 100 and the multiples of step (20 for the viewing and processing IO, 10 for export).
constexpr bool MeterAccepts(int percent, int step = 20)
{
    return percent == 0 || percent == 1 || percent == 2 || percent == 100 || (step > 0 && percent % step == 0);
}

} // namespace kx::common
