#pragma once

#include "../ParameterFacts.h"
#include "CpuKernels.h"
#include "Silence.h"
#include "StereoSimd.h"

namespace vorlane
{

/** Integrator states of one channel of the state-variable filter. */
struct SvfState
{
    float s1 = 0.0f;
    float s2 = 0.0f;
};

/** Everything one call of the filter reads besides the samples. */
struct FilterInputs
{
    float resonance = 0.0f;      // 0..1, already scaled for the sample rate
    float modDepth = 0.0f;       // 0..1, already squared
    double inverseSampleRate = 1.0 / 44100.0;
    const float* cutoff = nullptr;
    const float* lpfGain = nullptr;
    const float* hpfGain = nullptr;
    const float* bpfGain = nullptr;
    const float* notchGain = nullptr;
    float* modulation = nullptr; // LFO output in, modulated cutoff (Hz) out
};

/** The integrator coefficients of one sample, from its modulated cutoff. */
struct SvfCoefficients
{
    float g, h, k;
};
static_assert (sizeof (SvfCoefficients) == 3 * sizeof (float), "the AVX2 kernel writes them as float triples");

/** Resonant trapezoidal state-variable filter with four summed outputs and a
    saturating band-pass path. One instance serves both channels, which run
    side by side: the LFO block becomes the modulated cutoff and each sample's
    coefficients are computed once for the two. */
class MultimodeFilter
{
public:
    static constexpr int maxChannels = 2;
    static constexpr float bandSaturationGain = 1.018f;
    static constexpr float cutoffCeiling = cutoffMaximumHz;

    /** Integrator magnitude (80 dB above full scale) beyond which the states
        are taken as corrupt and cleared at the end of the call. */
    static constexpr float runawayLevel = 1.0e4f;

    /** Highest effective cutoff as a fraction of the sample rate. Near Nyquist
        the pre-warped gain tan(pi fc / fs) grows without bound (and wraps
        beyond it), and the band path's excess gain makes the top of the band
        ring at high resonance from about 0.40 fs at 22.05 kHz (0.45 fs at
        44.1 kHz). 0.35 fs keeps a margin and lies above the 11 kHz ceiling
        from 31.43 kHz up, so only lower rates are limited. */
    static constexpr double maxCutoffRatio = 0.35;

    /** The sample rates at which the band path's saturation is used as designed;
        the constants below are tuned there. */
    static constexpr double designRateLow = 44100.0, designRateHigh = 48000.0;

    /** Sets the cutoff limit and the band path's saturation for the sample
        rate, and clears the integrators. */
    void prepare (double sampleRate) noexcept;

    /** Clears both channels' integrators. */
    void reset() noexcept;

    /** Processes both channels in place; turns in.modulation into the
        modulated cutoff. */
    void process (float* left, float* right, int n, const FilterInputs& in) noexcept;

    /** One block of the filter taken a sample at a time, so that another
        stage can run in the same loop (SerialStages.h): the constructor turns
        in.modulation into the modulated cutoffs, next() filters sample i (in
        order, from 0), finish() hands the integrators back. process() is this
        run on its own. */
    class Run
    {
    public:
        Run (MultimodeFilter& filter, int n, const FilterInputs& in) noexcept;

        /** Kernels: how the kernels are reached (kernels::KernelPointers). */
        template <class Kernels = kernels::KernelPointers>
        [[gnu::always_inline]] simd::Float2 next (simd::Float2 x, int i) noexcept
        {
            using simd::Float2;

            // The coefficients are computed ahead, a pair at a time (four with
            // AVX2), so that work spreads over the block beside the recursion,
            // which waits for its own results most of the time.
            if (Kernels::avx2Only || quad != nullptr)
            {
                if ((i & 3) == 0 && i + 4 < n)
                    Kernels::coefficients (quad, in.modulation + i + 4, n - i - 4 < 4 ? n - i - 4 : 4, twoR,
                                           in.inverseSampleRate, &coefficients[(i + 4) & 7].g);
            }
            else if constexpr (! Kernels::avx2Only)
            {
                if ((i & 1) == 0 && i + 2 < n)
                    computePair (in.modulation + i + 2, n - i - 2 < 2 ? 1 : 2, twoR, in.inverseSampleRate,
                                 coefficients + ((i + 2) & 7));
            }

            const auto& co = coefficients[i & 7];
            const auto g = Float2::broadcast (co.g);

            const auto hp = (x - s1 * Float2::broadcast (co.k) - s2) * Float2::broadcast (co.h);
            const auto v = g * hp;
            const auto bp = simd::Float2 { Kernels::tanh (bandTanh, ((s1 + v) * saturationIn).v) } * saturationOut;
            s1 = bp + v;
            const auto u = g * bp;
            const auto lp = s2 + u;
            s2 = lp + u;
            const auto notch = simd::toFloat (half * simd::toDouble (lp) + half * simd::toDouble (hp));

            return ((hp * Float2::broadcast (in.hpfGain[i]) + lp * Float2::broadcast (in.lpfGain[i]))
                    + bp * Float2::broadcast (in.bpfGain[i]))
                   + notch * Float2::broadcast (in.notchGain[i]);
        }

        /** Stores the integrators (cleared where they ran away). */
        void finish() noexcept;

    private:
        MultimodeFilter& filter;
        const FilterInputs& in;
        const int n;
        const double twoR;
        const simd::Float2 saturationIn, saturationOut;
        const simd::Double2 half = simd::Double2::broadcast (0.5);
        simd::Float2 s1, s2;
        const kernels::CoefficientKernel quad;
        const kernels::TanhKernel bandTanh; // tanh in double precision rounded to float (CpuKernels.h)
        SvfCoefficients coefficients[8]; // samples i & 7: those under way and the next ones
    };

    /** True when both channels' integrators are +0 (silence stays silence). */
    bool isAtRest() const noexcept
    {
        return isPositiveZero (states[0].s1) && isPositiveZero (states[0].s2) && isPositiveZero (states[1].s1)
               && isPositiveZero (states[1].s2);
    }

    SvfState& state (int channel) noexcept { return states[channel]; }
    const SvfState& state (int channel) const noexcept { return states[channel]; }

    /** The coefficients for one or two modulated cutoffs (Hz), computed side
        by side: g = tan (pi fc T) in double precision, h = 1 / (1 + 2 R g +
        g^2) and k = 2 R + g, each rounded to float. */
    static void computePair (const float* cutoff, int count, double twoR, double inverseSampleRate,
                             SvfCoefficients* out) noexcept
    {
        using simd::Double2;
        constexpr double twoPi = 2.0 * 3.14159265358979323846;
        const double T = static_cast<double> (static_cast<float> (inverseSampleRate));
        const auto halfT = Double2::broadcast (T / 2.0);
        const auto one = Double2::broadcast (1.0);
        const auto twoRV = Double2::broadcast (twoR);

        // A single sample goes in both lanes.
        const double fc[2] = { static_cast<double> (cutoff[0]), static_cast<double> (cutoff[count > 1 ? 1 : 0]) };
        const auto g = simd::tan (Double2::load (fc) * Double2::broadcast (twoPi) * halfT) * Double2::broadcast (2.0 / T) * halfT;
        const auto h = simd::toFloat (one / ((twoRV * g + one) + g * g));
        const auto k = simd::toFloat (twoRV + g);
        const auto gf = simd::toFloat (g);

        out[0] = { gf.left(), h.left(), k.left() };
        if (count > 1)
            out[1] = { gf.right(), h.right(), k.right() };
    }

    /** Resonance (0..1) to the damping R used by the integrators. */
    static float dampingFor (float resonance) noexcept;

    /** The band path's saturator bp = tanh (y * inputGain) * outputGain. */
    struct Saturation
    {
        float inputGain = bandSaturationGain;
        float outputGain = 1.0f;
    };

    /** Saturation for a sample rate. The excess gain of the band path (what
        makes the filter self-oscillate) and its cubic term act once per
        sample, so at another rate both are scaled by 44.1 kHz / rate: the
        filter then sings at the same cutoffs, with the same amplitude, as at
        44.1 kHz. At the design rates the design's constants are kept exactly. */
    static Saturation saturationFor (double sampleRate) noexcept;

    float getCutoffLimit() const noexcept { return cutoffLimit; }
    const Saturation& getSaturation() const noexcept { return saturation; }

private:
    SvfState states[maxChannels];
    float cutoffLimit = static_cast<float> (maxCutoffRatio * 44100.0);
    Saturation saturation;
};

} // namespace vorlane
