#pragma once

#include "HalfBandFilter.h"

namespace vorlane
{

/** Waveshaper at twice the sample rate: drive 1..20, a tanh / sine-fold blend
    and feedback of the previous output sample. Both channels at once. */
class Distortion
{
public:
    /** Clears the feedback memory only; the half-band filters carry on. */
    void prepare() noexcept { feedbackMemory = simd::Float2::zero(); }

    /** Processes both channels in place. drive and shape are per-sample
        ramps (0..1) shared by the channels; feedback holds for the block. */
    void process (float* left, float* right, int n, const float* drive, const float* shape, float feedback) noexcept;

    float getFeedbackMemory (int channel = 0) const noexcept
    {
        return channel == 0 ? feedbackMemory.left() : feedbackMemory.right();
    }

private:
    HalfBandFilter upSampler, downSampler;
    simd::Float2 feedbackMemory = simd::Float2::zero();
};

} // namespace vorlane
