#include "MultimodeFilter.h"
#include "PortableMath.h"

#include <cmath>

namespace vorlane
{

void MultimodeFilter::reset() noexcept
{
    for (auto& s : states)
        s = {};
}

float MultimodeFilter::dampingFor (float resonance) noexcept
{
    const float q = resonance * resonance * 9.5f + 0.5f;
    return static_cast<float> (1.0 / (2.0 * static_cast<double> (q)));
}

void MultimodeFilter::process (float* samples, int n, int channel, const FilterInputs& in) noexcept
{
    float* fcBuffer = in.modulation;

    if (channel == 0)
    {
        for (int i = 0; i < n; ++i)
        {
            float l = fcBuffer[i];
            l = l < 0.0f ? 0.0f : (l > 1.0f ? 1.0f : l);
            const float cutoff = in.cutoff[i];
            fcBuffer[i] = (cutoffCeiling - cutoff) * (l * in.modDepth) + cutoff;
        }
    }

    constexpr double twoPi = 2.0 * 3.14159265358979323846;
    const double twoR = 2.0 * static_cast<double> (dampingFor (in.resonance));
    const double T = static_cast<double> (static_cast<float> (in.inverseSampleRate));
    const double halfT = T / 2.0;
    const double twoOverT = 2.0 / T;

    auto& st = states[channel];
    float s1 = st.s1;
    float s2 = st.s2;

    for (int i = 0; i < n; ++i)
    {
        const float x = samples[i];
        const double fc = static_cast<double> (fcBuffer[i]);
        const double g = std::tan (fc * twoPi * halfT) * twoOverT * halfT;
        const auto h = static_cast<float> (1.0 / ((twoR * g + 1.0) + g * g));
        const auto k = static_cast<float> (twoR + g);
        const auto gf = static_cast<float> (g);

        const float hp = (x - s1 * k - s2) * h;
        const float v = gf * hp;
        const float bp = portableTanh ((s1 + v) * bandSaturationGain);
        s1 = bp + v;
        const float u = gf * bp;
        const float lp = s2 + u;
        s2 = lp + u;
        const auto notch = static_cast<float> (0.5 * static_cast<double> (lp) + 0.5 * static_cast<double> (hp));

        samples[i] = ((hp * in.hpfGain[i] + lp * in.lpfGain[i]) + bp * in.bpfGain[i]) + notch * in.notchGain[i];
    }

    // A non-finite input would leave the integrators poisoned until the next
    // preparation, and an absurd one (far beyond any audio level) would take
    // minutes to drain, because the saturated band path pulls the low-pass
    // state back by at most 2g per sample. Start them afresh instead.
    if (! (std::abs (s1) < runawayLevel) || ! (std::abs (s2) < runawayLevel))
        s1 = s2 = 0.0f;

    st.s1 = s1;
    st.s2 = s2;
}

} // namespace vorlane
