#pragma once

#include "StereoSimd.h"

namespace vorlane
{

/** Stages in series, taken a sample at a time through all of them. Each of
    the filter and the distortion is a recursion whose cost is set by a chain
    of dependent steps per sample (the filter's band path, the distortion's
    half-band filters, shaper and feedback), not by the amount of arithmetic.
    Run one after the other over a block, the processor waits out one chain
    and then the other; in one loop it works on the second stage's sample i
    while the first stage's sample i + 1 is under way, and the block costs
    about as much as the longer chain alone. The last stage (the output's DC
    blockers and mix) fills the waits too. The bits are those of the stages
    run one after the other: each stage sees its samples in order.

    The stages are runs with `simd::Float2 next (simd::Float2 x, int i)`
    (MultimodeFilter::Run, Distortion::Run, OutputStage). The signal between
    the first two stages is written to middleLeft / middleRight, the last
    stage's output to left / right, which hold the input. Step takes a stage's
    sample, `Step::next (stage, x, i)`: by default the stage's own next(). */
struct StageNext
{
    template <typename Stage>
    static simd::Float2 next (Stage& stage, simd::Float2 x, int i) noexcept
    {
        return stage.next (x, i);
    }
};

template <typename Step = StageNext, typename First, typename Second, typename Last>
void runInSeries (First& first, Second& second, Last& last, float* left, float* right, float* middleLeft,
                  float* middleRight, int n) noexcept
{
    if (n <= 0)
        return;

    // The first stage runs a sample ahead: its work on sample i + 1 comes
    // before the second stage's on sample i, so the sample the second stage
    // takes has had a whole sample's time to get ready.
    auto middle = Step::next (first, simd::Float2::load (left, right, 0), 0);

    for (int i = 0; i < n - 1; ++i)
    {
        const auto ahead = Step::next (first, simd::Float2::load (left, right, i + 1), i + 1);
        middle.store (middleLeft, middleRight, i);
        Step::next (last, Step::next (second, middle, i), i).store (left, right, i);
        middle = ahead;
    }

    middle.store (middleLeft, middleRight, n - 1);
    Step::next (last, Step::next (second, middle, n - 1), n - 1).store (left, right, n - 1);
}

} // namespace vorlane
