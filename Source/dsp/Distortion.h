#pragma once

#include "HalfBandFilter.h"

namespace vorlane
{

/** Waveshaper at twice the sample rate: drive 1..20, a tanh / sine-fold blend
    and feedback of the previous output sample. One instance per channel. */
class Distortion
{
public:
    /** Clears the feedback memory only; the half-band filters carry on. */
    void prepare() noexcept { feedbackMemory = 0.0f; }

    /** drive and shape are per-sample ramps (0..1); feedback holds for the block. */
    void process (float* samples, int n, const float* drive, const float* shape, float feedback) noexcept;

    float getFeedbackMemory() const noexcept { return feedbackMemory; }

private:
    HalfBandFilter upSampler, downSampler;
    float feedbackMemory = 0.0f;
};

} // namespace vorlane
