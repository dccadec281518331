#include "Distortion.h"
#include "PortableMath.h"

#include <cmath>

namespace vorlane
{

void Distortion::process (float* samples, int n, const float* drive, const float* shape, float feedback) noexcept
{
    if (n <= 0)
        return;

    for (int i = 0; i < n; ++i)
    {
        float d = drive[i];
        d = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
        const float gain = 1.0f + (20.0f - 1.0f) * d;
        const float s = shape[i];

        const float in = feedback * feedbackMemory + samples[i];
        const double u0 = upSampler.process (static_cast<double> (in));
        const double u1 = upSampler.process (0.0);

        const float q0 = static_cast<float> (u0) * gain;
        const float q1 = static_cast<float> (u1) * gain;
        const float t0 = portableTanh (q0);
        const float t1 = portableTanh (q1);

        const float w0 = (portableSin (q0) - t0) * s + t0;
        const double y = downSampler.process (static_cast<double> (w0));
        const float w1 = (portableSin (q1) - t1) * s + t1;
        downSampler.process (static_cast<double> (w1));

        const auto out = static_cast<float> (y);
        samples[i] = out;
        feedbackMemory = out;
    }

    // A non-finite sample (or one so large that the drive overflows) would stay
    // in the half-band recursions forever; start them afresh instead.
    if (! std::isfinite (feedbackMemory) || ! upSampler.isFinite() || ! downSampler.isFinite())
    {
        upSampler.reset();
        downSampler.reset();
        feedbackMemory = 0.0f;
    }
}

} // namespace vorlane
