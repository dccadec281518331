/*
 * Sets the fixed coefficients of both allpass branches, and checks or clears the state they build
 * up, by lane so one channel can restart while the other carries on.
 */
#include "HalfBandFilter.h"

namespace vorlane
{

HalfBandFilter::HalfBandFilter() noexcept
{
    // Every coefficient lies between 0 and 1, so each section's recursion, with its pole at -a,
    // stays stable.
    static constexpr double coefficientsA[] = { 0.07711507983241622, 0.4820706250610472,
                                                0.7968204713315797, 0.9412514277740471 };
    static constexpr double coefficientsB[] = { 0.2659685265210946, 0.6651041532634957,
                                                0.8841015085506159, 0.9820054141886075 };

    for (int i = 0; i < 4; ++i)
    {
        pathA.sections[i].a = simd::Double2::broadcast (coefficientsA[i]);
        pathB.sections[i].a = simd::Double2::broadcast (coefficientsB[i]);
    }
}

int HalfBandFilter::finiteLanes() const noexcept
{
    // ANDing drops a lane at its first non-finite state: a NaN in one left section turns 3 into 2.
    int lanes = simd::finiteLanes (previousB);

    for (int i = 0; i < 4; ++i)
        lanes &= pathA.sections[i].finiteLanes() & pathB.sections[i].finiteLanes();

    return lanes;
}

bool HalfBandFilter::isClear() const noexcept
{
    for (int i = 0; i < 4; ++i)
        if (! pathA.sections[i].isClear() || ! pathB.sections[i].isClear())
            return false;

    return simd::bothPositiveZero (previousB);
}

void HalfBandFilter::reset (int lanes) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        pathA.sections[i].reset (lanes);
        pathB.sections[i].reset (lanes);
    }

    // Left uncleared, branch B's delayed output would leak into the next decimate().
    previousB = simd::clearLanes (previousB, lanes);
}

} // namespace vorlane
