#include "MultimodeFilter.h"
#include "PortableMath.h"

#include <cmath>

namespace vorlane
{

void MultimodeFilter::prepare (double sampleRate) noexcept
{
    cutoffLimit = static_cast<float> (maxCutoffRatio * sampleRate);
    saturation = saturationFor (sampleRate);
    reset();
}

MultimodeFilter::Saturation MultimodeFilter::saturationFor (double sampleRate) noexcept
{
    if (sampleRate >= designRateLow && sampleRate <= designRateHigh)
        return {};

    // tanh (a s y) / s with a = 1 + 0.018 w: the excess gain per sample is w
    // times the design's. Its cubic term, a^3 s^2 / 3, is w times the design's
    // when s^2 = w * 1.018^3 / a^3. The band path's bound 1/s follows: 1.46 at
    // 96 kHz, 2.9 at 384 kHz, 0.73 at 22.05 kHz, 0.48 at 8 kHz (1 as designed).
    const double w = designRateLow / sampleRate;
    const double design = static_cast<double> (bandSaturationGain);
    const double a = 1.0 + (design - 1.0) * w;
    const double s = std::sqrt (w * (design * design * design) / (a * a * a));
    return { static_cast<float> (a * s), static_cast<float> (1.0 / s) };
}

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
            const float fc = (cutoffCeiling - cutoff) * (l * in.modDepth) + cutoff;
            fcBuffer[i] = fc < cutoffLimit ? fc : cutoffLimit;
        }
    }

    constexpr double twoPi = 2.0 * 3.14159265358979323846;
    const double twoR = 2.0 * static_cast<double> (dampingFor (in.resonance));
    const double T = static_cast<double> (static_cast<float> (in.inverseSampleRate));
    const double halfT = T / 2.0;
    const double twoOverT = 2.0 / T;

    const float saturationIn = saturation.inputGain;
    const float saturationOut = saturation.outputGain;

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
        const float bp = portableTanh ((s1 + v) * saturationIn) * saturationOut;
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
