/*
 * Renders the same stereo signal twice through filter, distortion and output stage, and demands
 * the same bits from both renders. SeriesRig holds the input and the moving settings; render()
 * cuts them into blocks and runs the stages either one after the other or fused in one loop,
 * keeping the stage objects across the blocks so that state carries over. Rendered brings back the
 * output, the signal between the two stages and a sample of the final state. The test then walks
 * through stage order, feedback, factor and block length, with the separate stages as the
 * reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/Distortion.h"
#include "dsp/MultimodeFilter.h"
#include "dsp/OutputStage.h"
#include "dsp/SerialStages.h"
#include "dsp/SerialStagesAvx2.h"

namespace
{

/** Filter and distortion settings that move on every sample, and a stereo
    input with a non-finite sample in its third block. */
struct SeriesRig
{
    // Not a multiple of 7 or 256, so those block lengths end in a short block: 900 is 3 x 256 +
    // 132 and 128 x 7 + 4.
    static constexpr int length = 900;
    std::vector<float> left, right, cutoff, lfo, lp, hp, bp, notch, drive, shape, outGain, dryWet;

    SeriesRig()
    {
        for (int i = 0; i < length; ++i)
        {
            const double t = (double) i;
            left.push_back (0.5f * (float) std::sin (t * 0.05) + 0.2f * (float) std::sin (t * 0.9));
            right.push_back (0.7f * (float) std::sin (t * 0.013 + 1.0));
            cutoff.push_back (300.0f + 3.0f * (float) i);
            lfo.push_back (0.5f + 0.5f * (float) std::sin (t * 0.02));
            lp.push_back (1.0f - (float) i / length);
            hp.push_back (0.3f);
            bp.push_back ((float) i / length);
            notch.push_back (0.2f);
            drive.push_back (0.3f + 0.6f * (float) i / length);
            shape.push_back (1.0f - (float) i / length);
            outGain.push_back (0.5f + (float) i / length);
            dryWet.push_back ((float) i / length);
        }
        // With blocks of 256 this is sample 108 of the third block (620 - 512), which leaves a
        // fourth block to show the recovery.
        left[620] = std::numeric_limits<float>::quiet_NaN();
    }

    // The returned inputs point into this rig and into the caller's modulation vector. Both must
    // outlive their use, and the next call with the same vector replaces the modulation under any
    // inputs still held.
    vorlane::FilterInputs inputsAt (int start, std::vector<float>& modulation) const
    {
        modulation.assign (lfo.begin() + start, lfo.end());
        vorlane::FilterInputs in;
        in.resonance = 0.9f;
        in.modDepth = 0.6f;
        in.inverseSampleRate = 1.0 / 48000.0;
        in.cutoff = cutoff.data() + start;
        in.lpfGain = lp.data() + start;
        in.hpfGain = hp.data() + start;
        in.bpfGain = bp.data() + start;
        in.notchGain = notch.data() + start;
        in.modulation = modulation.data();
        return in;
    }
};

struct Rendered
{
    std::vector<float> left, right, middleLeft, middleRight;
    // Both renders must leave the stages in the same state too, otherwise a difference would only
    // show in a later block.
    float s1 = 0.0f, s2 = 0.0f, memory = 0.0f, dcState = 0.0f;
};

/** The blocks through filter and distortion (in either order) and the output
    stage, one stage after the other (as each stage's process does it) or in
    one loop (with avx2Loop, the loop built for AVX2). The input is the dry signal. */
Rendered render (const SeriesRig& rig, bool filterFirst, float feedback, int factor, int block, bool inOneLoop,
                 bool avx2Loop = false)
{
    vorlane::MultimodeFilter filter;
    filter.prepare (48000.0);
    vorlane::Distortion distortion;
    vorlane::oversampling::FactorFade fade;
    // The separate distortion takes its factor from this fade, the fused loop takes the plain
    // number. Both the fade and the chain are set to the factor before the first block, so the two
    // ways start alike.
    fade.jump (factor);
    distortion.resetChain (factor);
    vorlane::DcBlocker blockers[2];
    blockers[0].prepare (48000.0);
    blockers[1].prepare (48000.0);

    // Left and right start as copies of the input and are processed in place; the two middle
    // buffers start as zeros.
    Rendered r { rig.left, rig.right, std::vector<float> (SeriesRig::length), std::vector<float> (SeriesRig::length) };
    std::vector<float> modulation;

    for (int start = 0; start < SeriesRig::length; start += block)
    {
        const int n = std::min (block, SeriesRig::length - start);
        const auto in = rig.inputsAt (start, modulation);
        float* l = r.left.data() + start;
        float* rr = r.right.data() + start;
        float* ml = r.middleLeft.data() + start;
        float* mr = r.middleRight.data() + start;
        const float* drive = rig.drive.data() + start;
        const float* shape = rig.shape.data() + start;
        // Made anew for each block around the blockers, which live across blocks. The dry signal
        // comes from the rig because the buffers in r are overwritten by the stages before this
        // one.
        vorlane::OutputStage output (blockers[0], blockers[1], rig.left.data() + start, rig.right.data() + start,
                                     rig.outGain.data() + start, rig.dryWet.data() + start);

        if (inOneLoop)
        {
            vorlane::MultimodeFilter::Run filterRun (filter, n, in);
            vorlane::Distortion::Run distortionRun (distortion, drive, shape, feedback, factor);
            if (avx2Loop)
                vorlane::kernels::detail::serialStagesAvx2 (filterRun, distortionRun, output, l, rr, ml, mr, n, filterFirst);
            else if (filterFirst)
                vorlane::runInSeries (filterRun, distortionRun, output, l, rr, ml, mr, n);
            else
                vorlane::runInSeries (distortionRun, filterRun, output, l, rr, ml, mr, n);
            filterRun.finish();
            distortionRun.finish();
        }
        else
        {
            if (filterFirst)
                filter.process (l, rr, n, in);
            else
                distortion.process (l, rr, n, drive, shape, feedback, fade);

            // The second stage works in place, so the signal between the stages has to be copied
            // here; the fused loops get ml and mr to write it themselves.
            std::copy (l, l + n, ml);
            std::copy (rr, rr + n, mr);

            if (filterFirst)
                distortion.process (l, rr, n, drive, shape, feedback, fade);
            else
                filter.process (l, rr, n, in);

            output.process (l, rr, n);
        }

        output.finish();
    }

    // Values from both channels: the filter's s1 from the left, the rest from the right.
    r.s1 = filter.state (0).s1;
    r.s2 = filter.state (1).s2;
    r.memory = distortion.getFeedbackMemory (1);
    r.dcState = blockers[1].y1;
    return r;
}

/** Equal as bits (NaN included), so a sign of zero or a NaN counts too. */
void expectSameBits (const std::vector<float>& a, const std::vector<float>& b, const char* what)
{
    // A failed ASSERT leaves only this helper, so a mismatch gives one message per pair of buffers
    // and the test goes on.
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (0, std::memcmp (&a[i], &b[i], sizeof (float))) << what << " differs at sample " << i << ": " << a[i] << " / " << b[i];
}

} // namespace

TEST (SerialStages, OneLoopGivesTheBitsOfTheStagesOneAfterTheOther)
{
    const SeriesRig rig;

    for (bool filterFirst : { true, false })
        for (float feedback : { 0.45f, 0.0f })
            for (int factor : { 2, 16 })
                for (int block : { 1, 7, 256, 900 })
                {
                    SCOPED_TRACE (testing::Message() << (filterFirst ? "filter first" : "distortion first") << ", feedback "
                                                     << feedback << ", " << factor << "x, blocks of " << block);
                    const auto apart = render (rig, filterFirst, feedback, factor, block, false);

                    // The AVX2 loop runs where the process takes the AVX2 path, at 2x.
                    const bool avx2 = factor == 2 && vorlane::kernels::activePath() == vorlane::kernels::Path::avx2;
                    for (bool avx2Loop : { false, true })
                    {
                        if (avx2Loop && ! avx2)
                            continue;

                        SCOPED_TRACE (avx2Loop ? "the loop built for AVX2" : "the loop");
                        const auto together = render (rig, filterFirst, feedback, factor, block, true, avx2Loop);
                        expectSameBits (apart.left, together.left, "left");
                        expectSameBits (apart.right, together.right, "right");
                        expectSameBits (apart.middleLeft, together.middleLeft, "signal between the stages");
                        expectSameBits (apart.middleRight, together.middleRight, "signal between the stages");
                        // Compared as numbers, where NaN differs from itself. So the state must
                        // also be free of NaN at the end, even when the bad sample lies in the
                        // only block.
                        EXPECT_EQ (apart.s1, together.s1);
                        EXPECT_EQ (apart.s2, together.s2);
                        EXPECT_EQ (apart.memory, together.memory);
                        EXPECT_EQ (apart.dcState, together.dcState);
                        // With one block of 900 the bad sample is in the last block as well, so
                        // there is no later block to recover in.
                        if (block < SeriesRig::length)
                        {
                            EXPECT_TRUE (std::isfinite (together.left.back())) << "recovered in a block after the non-finite sample";
                        }
                    }
                }
}
