#include "Distortion.h"

namespace vorlane
{

namespace
{
    /** The shaper: a blend of tanh saturation and the sine fold, the curves in
        double precision rounded to float. */
    inline simd::Float2 shapeCurve (simd::Float2 q, simd::Float2 shape) noexcept
    {
        const auto qd = simd::toDouble (q);
        const auto t = simd::toFloat (simd::tanh (qd));
        const auto s = simd::toFloat (simd::sin (qd));
        return (s - t) * shape + t;
    }
}

void Distortion::process (float* left, float* right, int n, const float* drive, const float* shape, float feedback) noexcept
{
    if (n <= 0)
        return;

    using simd::Float2;
    const auto fb = Float2::broadcast (feedback);
    auto memory = feedbackMemory;

    for (int i = 0; i < n; ++i)
    {
        float d = drive[i];
        d = d < 0.0f ? 0.0f : (d > 1.0f ? 1.0f : d);
        const auto gain = Float2::broadcast (1.0f + (20.0f - 1.0f) * d);
        const auto s = Float2::broadcast (shape[i]);

        const auto in = fb * memory + Float2::load (left, right, i);
        simd::Double2 u0, u1;
        upSampler.interpolate (simd::toDouble (in), u0, u1);

        const auto w0 = shapeCurve (simd::toFloat (u0) * gain, s);
        const auto w1 = shapeCurve (simd::toFloat (u1) * gain, s);
        const auto out = simd::toFloat (downSampler.decimate (simd::toDouble (w0), simd::toDouble (w1)));

        out.store (left, right, i);
        memory = out;
    }

    feedbackMemory = memory;

    // A non-finite sample (or one so large that the drive overflows) would stay
    // in the half-band recursions forever; start that channel afresh instead.
    const int broken = simd::bothLanes & ~(simd::finiteLanes (memory) & upSampler.finiteLanes() & downSampler.finiteLanes());
    if (broken != 0)
    {
        upSampler.reset (broken);
        downSampler.reset (broken);
        feedbackMemory = simd::clearLanes (feedbackMemory, broken);
    }
}

} // namespace vorlane
