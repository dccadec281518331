#pragma once

#include <array>

#include "dsp/LinearRamp.h"

namespace vorlane
{

/** How long the smoothed controls take to reach a new value. */
inline constexpr float smoothingSeconds = 0.1f;

/** The values that hold for a whole block, worked out from the parameters
    at its start (ParameterReader). */
struct BlockSettings
{
    float resonance = 0.0f;
    float modDepth = 0.0f;
    float lfoRate = 0.0f;
    float lfoHighRate = 0.0f;
    bool lfoHighRateMode = false;
    int lfoWave = 0;
    bool lfoSync = false;
    int lfoSyncedRate = 0;
    bool filterActive = false;
    float feedback = 0.0f;
    bool distortionActive = false;
    bool filterPost = false;
};

/** The nine smoothed controls, each a ramp towards its block's target. */
struct ParameterRamps
{
    enum Index { cutoff, lpfGain, hpfGain, bpfGain, notchGain, drive, shape, outGain, dryWet, count };
    using Targets = std::array<float, count>;

    /** Every ramp resting at its starting value. */
    explicit ParameterRamps (const Targets& start)
    {
        for (size_t r = 0; r < ramps.size(); ++r)
            ramps[r] = LinearRamp (start[r]);
    }

    LinearRamp& operator[] (Index i) noexcept { return ramps[(size_t) i]; }
    const LinearRamp& operator[] (Index i) const noexcept { return ramps[(size_t) i]; }

    std::array<LinearRamp, count> ramps;
};

} // namespace vorlane
