#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

#include "MultimodeFilter.h"
#include "Oversampling.h"

namespace vorlane::tail
{

/** What the ring after the input stops depends on. */
struct Settings
{
    double sampleRate = 44100.0;
    bool filterActive = true;
    float cutoff = cutoffMaximumHz;      // the lowest the filter may run at (the LFO only opens it)
    float resonance = 0.0f;       // 0..1, scaled for the rate as the filter takes it
    MultimodeFilter::Saturation saturation;
    bool distortionActive = true;
    float drive = 0.0f;           // 0..1, the highest in use
    float feedback = 0.0f;        // 0..1
    int factor = oversampling::defaultFactor;
};

/** Fall, in dB, that ends the tail: a ring starting 20 dB above full scale
    (a resonant filter's states exceed its input) down to -90 dBFS. */
inline constexpr double fallDb = 110.0;

/** The largest magnitude of the eigenvalues of the filter's state update with
    no input, with the band path's saturation taken at its small-signal gain
    (the largest it has: louder rings decay faster). 1 or more: the filter
    sustains itself. */
inline double filterPoleRadius (const Settings& s) noexcept
{
    const double twoR = 2.0 * static_cast<double> (MultimodeFilter::dampingFor (s.resonance));
    SvfCoefficients co {};
    const float fc = std::min (s.cutoff, static_cast<float> (MultimodeFilter::maxCutoffRatio * s.sampleRate));
    MultimodeFilter::computePair (&fc, 1, twoR, 1.0 / s.sampleRate, &co);

    const double g = co.g, h = co.h, k = co.k;
    const double a = static_cast<double> (s.saturation.inputGain) * static_cast<double> (s.saturation.outputGain);

    // (s1, s2) -> (s1', s2'): hp = -(k s1 + s2) h, v = g hp, bp = a (s1 + v),
    // s1' = bp + v, s2' = s2 + 2 g bp.
    const double m11 = a * (1.0 - g * h * k) - g * h * k;
    const double m12 = -(a + 1.0) * g * h;
    const double m21 = 2.0 * g * a * (1.0 - g * h * k);
    const double m22 = 1.0 - 2.0 * a * g * g * h;

    const double trace = m11 + m22, det = m11 * m22 - m12 * m21;
    const double disc = trace * trace - 4.0 * det;
    if (disc < 0.0)
        return std::sqrt (std::max (0.0, det));

    const double root = std::sqrt (disc);
    return std::max (std::abs (trace + root), std::abs (trace - root)) / 2.0;
}

/** Samples a recursion that shrinks by radius per step takes to fall fallDb;
    infinite at 1 or more. */
inline double samplesToFall (double radius, double steps = 1.0) noexcept
{
    if (radius >= 1.0)
        return std::numeric_limits<double>::infinity();
    if (radius <= 0.0)
        return 0.0;
    return steps * fallDb / (-20.0 * std::log10 (radius));
}

/** Seconds until the output of a stopped input stays below -90 dBFS, or
    infinity where the chain can sustain itself. The stages ring one after the
    other, so their times add: the filter's, the distortion's feedback loop
    (gain drive x feedback per round through the loop, which the half-band
    chain lengthens by a few samples), the DC blocker's, and a margin for the
    half-band filters and the alignment delays. */
inline double seconds (const Settings& s) noexcept
{
    double samples = 0.0;

    if (s.filterActive)
        samples += samplesToFall (filterPoleRadius (s));

    if (s.distortionActive && s.feedback > 0.0f)
    {
        const double loopGain = (1.0 + 19.0 * static_cast<double> (s.drive)) * static_cast<double> (s.feedback);
        samples += samplesToFall (loopGain, 5.0 + oversampling::extraDelay (s.factor));
    }

    const double r = 1.0 - 126.0 / static_cast<double> (static_cast<float> (s.sampleRate));
    samples += samplesToFall (r);

    return samples / s.sampleRate + 0.01;
}

} // namespace vorlane::tail
