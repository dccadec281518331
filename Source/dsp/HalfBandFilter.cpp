#include "HalfBandFilter.h"

#include <cmath>

namespace vorlane
{

bool AllpassSection::isFinite() const noexcept
{
    return std::isfinite (x1) && std::isfinite (x2) && std::isfinite (y1) && std::isfinite (y2);
}

HalfBandFilter::HalfBandFilter() noexcept
{
    static constexpr double coefficientsA[] = { 0.07711507983241622, 0.4820706250610472,
                                                0.7968204713315797, 0.9412514277740471 };
    static constexpr double coefficientsB[] = { 0.2659685265210946, 0.6651041532634957,
                                                0.8841015085506159, 0.9820054141886075 };

    for (int i = 0; i < 4; ++i)
    {
        pathA.sections[i].a = coefficientsA[i];
        pathB.sections[i].a = coefficientsB[i];
    }
}

bool HalfBandFilter::isFinite() const noexcept
{
    if (! std::isfinite (previousB))
        return false;

    for (int i = 0; i < 4; ++i)
        if (! pathA.sections[i].isFinite() || ! pathB.sections[i].isFinite())
            return false;

    return true;
}

void HalfBandFilter::reset() noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        pathA.sections[i].reset();
        pathB.sections[i].reset();
    }

    previousB = 0.0;
}

} // namespace vorlane
