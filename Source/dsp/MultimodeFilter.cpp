#include "MultimodeFilter.h"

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

void MultimodeFilter::process (float* left, float* right, int n, const FilterInputs& in) noexcept
{
    Run run (*this, n, in);

    for (int i = 0; i < n; ++i)
        run.next (simd::Float2::load (left, right, i), i).store (left, right, i);

    run.finish();
}

MultimodeFilter::Run::Run (MultimodeFilter& f, int numSamples, const FilterInputs& inputs) noexcept
    : filter (f),
      in (inputs),
      n (numSamples),
      twoR (2.0 * static_cast<double> (dampingFor (inputs.resonance))),
      saturationIn (simd::Float2::broadcast (f.saturation.inputGain)),
      saturationOut (simd::Float2::broadcast (f.saturation.outputGain)),
      s1 (simd::Float2::load (&f.states[0].s1, &f.states[1].s1, 0)),
      s2 (simd::Float2::load (&f.states[0].s2, &f.states[1].s2, 0)),
      quad (kernels::activeCoefficientKernel()),
      bandTanh (kernels::activeTanhKernel())
{
    float* fcBuffer = in.modulation;

    for (int i = 0; i < n; ++i)
    {
        float l = fcBuffer[i];
        l = l < 0.0f ? 0.0f : (l > 1.0f ? 1.0f : l);
        const float cutoff = in.cutoff[i];
        const float fc = (cutoffCeiling - cutoff) * (l * in.modDepth) + cutoff;
        fcBuffer[i] = fc < filter.cutoffLimit ? fc : filter.cutoffLimit;
    }

    if (n <= 0)
        return;

    if (quad != nullptr)
        quad (fcBuffer, n < 4 ? n : 4, twoR, in.inverseSampleRate, &coefficients[0].g);
    else
        computePair (fcBuffer, n < 2 ? 1 : 2, twoR, in.inverseSampleRate, coefficients);
}

void MultimodeFilter::Run::finish() noexcept
{
    // A non-finite input would leave the integrators poisoned until the next
    // preparation, and an absurd one (far beyond any audio level) would take
    // minutes to drain, because the saturated band path pulls the low-pass
    // state back by at most 2g per sample. Start that channel afresh instead.
    const int broken = simd::bothLanes & ~(simd::lanesBelow (s1, runawayLevel) & simd::lanesBelow (s2, runawayLevel));
    s1 = simd::clearLanes (s1, broken);
    s2 = simd::clearLanes (s2, broken);

    filter.states[0] = { s1.left(), s2.left() };
    filter.states[1] = { s1.right(), s2.right() };
}

} // namespace vorlane
