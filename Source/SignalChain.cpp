#include "SignalChain.h"

#include "dsp/SerialStages.h"
#include "dsp/SerialStagesAvx2.h"
#include "dsp/Silence.h"
#include "dsp/TailLength.h"

#include <cstring>

namespace vorlane
{

SignalChain::SignalChain (const ParameterRanges& ranges, const RawParameters& rawParameters,
                          const juce::AudioParameterBool& bypass)
    : percentRange (ranges.percentRange), bypassParameter (bypass), parameters (ranges.percentRange, rawParameters)
{
    modulationBuffer.assign ((size_t) maxBlockSize + 32, 0.0f);
    for (auto& silent : silentChannels)
        silent.assign ((size_t) maxBlockSize, 0.0f);
    dryBuffer.setSize (channelCount, maxBlockSize);
    dryBuffer.clear();
    betweenStages.setSize (channelCount, maxBlockSize);
}

void SignalChain::prepare (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A host that announces no usable rate keeps the previous one.
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate) && newSampleRate != sampleRate)
    {
        sampleRate = newSampleRate;
        inverseSampleRate = 1.0 / newSampleRate;
    }

    tailSampleRate.store (sampleRate);
    rampLength = juce::jmax (1, static_cast<int> (sampleRate * static_cast<double> (smoothingSeconds)));
    maxBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    for (auto& ramp : ramps.ramps)
        ramp.prepare ((size_t) maxBlockSize + 32);

    lfo.prepare (sampleRate);
    filter.prepare (sampleRate); // the cutoff limit and the band path's saturation for this rate

    for (auto& dc : dcBlockers)
        dc.prepare (sampleRate);

    modulationBuffer.assign ((size_t) maxBlockSize + 32, 0.0f);

    if (dryBuffer.getNumChannels() != channelCount || dryBuffer.getNumSamples() != maxBlockSize)
        dryBuffer.setSize (channelCount, maxBlockSize);
    dryBuffer.clear();

    if (betweenStages.getNumChannels() != channelCount || betweenStages.getNumSamples() != maxBlockSize)
        betweenStages.setSize (channelCount, maxBlockSize);

    bypassFade.prepare (juce::roundToInt (sampleRate * bypassFadeSeconds), bypassParameter.get());

    for (auto& silent : silentChannels)
        silent.assign ((size_t) maxBlockSize, 0.0f);

    startClean();
}

void SignalChain::reset() noexcept
{
    lfo.reset();
    filter.reset();
    for (auto& dc : dcBlockers)
        dc.reset();
    dryBuffer.clear();
    startClean();
}

void SignalChain::startClean() noexcept
{
    // Processing is stopped: the distortion's chain and the delays that keep
    // the dry and bypassed signals in time start clean, like the rest (nothing
    // of what played before comes out after a host's reset), and a changed factor (a host that went
    // offline to render) takes over at once.
    const int factor = getEffectiveQuality();
    distortion.prepare (factor);
    for (auto* delays : { &dryDelays, &bypassDelays, &latencyPads })
        for (auto& delay : *delays)
            delay.reset();
    qualityFade.jump (factor);
    padFade.jump (reportedLatency() - oversampling::latencySamples (factor));
    processedSincePrepare = false;

    // Processing is stopped: the bypass switch takes effect at once.
    bypassFade.reset (bypassParameter.get());

    inputLevel.exchange (0.0f);
    outputLevel.exchange (0.0f);
}

bool SignalChain::setPlaybackQuality (int factor) noexcept
{
    if (! oversampling::isFactor (factor))
        return false;

    playbackQuality.store (factor);
    return true;
}

bool SignalChain::setRenderQuality (int factor) noexcept
{
    if (factor != sameAsPlayback && ! oversampling::isFactor (factor))
        return false;

    renderQuality.store (factor);
    return true;
}

int SignalChain::getEffectiveQuality() const noexcept
{
    const int render = renderQuality.load (std::memory_order_relaxed);
    return nonRealtime.load (std::memory_order_relaxed) && render != sameAsPlayback ? render : playbackQuality.load (std::memory_order_relaxed);
}

int SignalChain::reportedLatency() const noexcept
{
    const int playback = playbackQuality.load (std::memory_order_relaxed);
    const int render = renderQuality.load (std::memory_order_relaxed);
    return juce::jmax (oversampling::latencySamples (playback),
                       oversampling::latencySamples (render == sameAsPlayback ? playback : render));
}

double SignalChain::getTailLengthSeconds() const
{
    using namespace vorlane;
    tail::Settings s;
    s.sampleRate = tailSampleRate.load (std::memory_order_relaxed);
    s.filterActive = parameters.current (filterActive) > 0.5f;
    s.cutoff = std::min (parameters.current (filterCutoff), lowestCutoff.load (std::memory_order_relaxed));
    s.resonance = percentRange.convertTo0to1 (parameters.current (filterResonance));
    s.saturation = MultimodeFilter::saturationFor (s.sampleRate);
    s.distortionActive = parameters.current (distortionActive) > 0.5f;
    s.drive = std::max (percentRange.convertTo0to1 (parameters.current (drive)), highestDrive.load (std::memory_order_relaxed));
    s.feedback = percentRange.convertTo0to1 (parameters.current (feedback));
    s.factor = std::max (playbackQuality.load (std::memory_order_relaxed), renderQuality.load (std::memory_order_relaxed));
    return tail::seconds (s);
}

void SignalChain::readBlockSettings() noexcept
{
    // Every parameter as the host left it, and the ramps aimed again.
    parameters.read();
    const auto& targets = parameters.rampTargets();
    for (size_t r = 0; r < ramps.ramps.size(); ++r)
        ramps.ramps[r].aim (targets[r], rampLength);
}

void SignalChain::showLevels (float input, float output) noexcept
{
    inputLevel.store (input);
    outputLevel.store (output);
}

void SignalChain::process (juce::AudioBuffer<float>& buffer, int numInputs, float tempo) noexcept
{
    const int n = buffer.getNumSamples();
    inputChannels = numInputs;
    bpm = juce::jmax (1.0f, tempo);

    if (const auto seed = randomSeed.load(); seed != lfo.getRandomSeed())
        lfo.buildRandomTables (seed);
    msPerBar = 60000.0f / bpm * 4.0f;

    // Blocks longer than announced are processed in slices of the announced
    // size, each slice as a block of its own; the levels cover the whole block.
    if (n <= maxBlockSize)
    {
        processSlice (buffer, 0, n);
        return;
    }

    for (int start = 0; start < n; start += maxBlockSize)
        processSlice (buffer, start, juce::jmin (maxBlockSize, n - start));

    outputLevel.exchange (buffer.getMagnitude (0, n));
}

void SignalChain::processSlice (juce::AudioBuffer<float>& buffer, int start, int n) noexcept
{
    Slice slice { buffer, start, n, juce::jmin (inputChannels, buffer.getNumChannels(), channelCount),
                  start == 0 && n == buffer.getNumSamples() };

    readBlockSettings();
    followQualityChange();

    // Silence into a chain at rest gives silence out and leaves every state
    // as it is: only what moves on its own (LFO, ramps, fades) moves.
    const bool silentInput = isSilent (buffer, start, n, slice.channels);
    const bool skip = skipsSilence && silentInput && isAtRest (slice.channels);
    advanceModulation (n, skip);

    if (skip)
        return skipSilentSlice (slice);

    if (start == 0)
        inputLevel.exchange (buffer.getMagnitude (0, buffer.getNumSamples()));

    runStages (slice);
    if (silentInput)
        settleFilterStates();
    finishSlice (slice);
}

void SignalChain::followQualityChange() noexcept
{
    // A new oversampling factor: its chain starts clean and crosses over
    // (a change that arrives during a crossover waits for the next block).
    // Before the first slice since preparing, nothing can click: a factor set
    // meanwhile (an LV2 host that goes offline with its first block, a state
    // restored after preparing) takes over at once, as if prepared with it.
    const bool firstSlice = ! processedSincePrepare;
    processedSincePrepare = true;
    const int factor = getEffectiveQuality();
    if (! qualityFade.running() && factor != qualityFade.to)
    {
        if (! firstSlice)
        {
            distortion.resetChain (factor);
            qualityFade.start (factor);
        }
        else
        {
            distortion.reset (factor);
            qualityFade.jump (factor);
        }
    }

    // The pad that makes up the reported latency follows the factor in use.
    const int pad = reportedLatency() - oversampling::latencySamples (qualityFade.to);
    if (! padFade.running() && pad != padFade.to)
    {
        if (firstSlice)
            padFade.jump (pad);
        else
            padFade.start (pad);
    }
}

void SignalChain::advanceModulation (int n, bool skipped) noexcept
{
    using R = ParameterRamps;

    LfoSettings lfoSettings;
    lfoSettings.rate = settings.lfoRate;
    lfoSettings.highRate = settings.lfoHighRate;
    lfoSettings.highRateMode = settings.lfoHighRateMode;
    lfoSettings.sync = settings.lfoSync;
    lfoSettings.syncedRate = settings.lfoSyncedRate;
    lfoSettings.wave = settings.lfoWave;
    lfoSettings.msPerBar = msPerBar;

    // A skipped slice needs no modulation, only the LFO's phase moved on.
    if (skipped)
        lfo.advance (n, lfoSettings, inverseSampleRate);
    else
        lfo.process (modulationBuffer.data(), n, lfoSettings, inverseSampleRate);

    for (auto& ramp : ramps.ramps)
        ramp.process (n);

    // For the tail: where the smoothed cutoff and drive have been.
    if (n > 0)
    {
        const float* cutoff = ramps[R::cutoff].data();
        const float* drive = ramps[R::drive].data();
        lowestCutoff.store (std::min (cutoff[0], cutoff[n - 1]), std::memory_order_relaxed);
        highestDrive.store (std::max (drive[0], drive[n - 1]), std::memory_order_relaxed);
    }
}

void SignalChain::skipSilentSlice (const Slice& slice) noexcept
{
    ++skippedSlices;
    if (slice.start == 0)
        inputLevel.exchange (slice.wholeBlock ? 0.0f : slice.buffer.getMagnitude (0, slice.buffer.getNumSamples()));
    bypassFade.advance (slice.n, bypassParameter.get());
    qualityFade.advance (slice.n);
    padFade.advance (slice.n);
    if (slice.wholeBlock)
        outputLevel.exchange (0.0f);
}

void SignalChain::runStages (Slice& slice) noexcept
{
    using R = ParameterRamps;
    const int n = slice.n, channels = slice.channels;
    auto& buffer = slice.buffer;

    FilterInputs filterInputs;
    filterInputs.resonance = settings.resonance;
    filterInputs.modDepth = settings.modDepth;
    filterInputs.inverseSampleRate = inverseSampleRate;
    filterInputs.cutoff = ramps[R::cutoff].data();
    filterInputs.lpfGain = ramps[R::lpfGain].data();
    filterInputs.hpfGain = ramps[R::hpfGain].data();
    filterInputs.bpfGain = ramps[R::bpfGain].data();
    filterInputs.notchGain = ramps[R::notchGain].data();
    filterInputs.modulation = modulationBuffer.data();

    // Both channels run side by side through each stage. A missing channel
    // (a host that offers fewer than two) is processed as silence.
    float* left = slice.left = channels > 0 ? buffer.getWritePointer (0, slice.start) : silentChannels[0].data();
    float* right = slice.right = channels > 1 ? buffer.getWritePointer (1, slice.start) : silentChannels[1].data();
    for (int c = channels; c < channelCount; ++c)
        std::fill_n (silentChannels[(size_t) c].data(), n, 0.0f);

    if (n > 0)
        for (int c = 0; c < channels; ++c)
            dryBuffer.copyFrom (c, 0, buffer, c, slice.start, n);

    // The dry signal, delayed as the higher factors delay the wet one.
    for (int c = 0; c < channels; ++c)
        dryDelays[(size_t) c].process (dryBuffer.getWritePointer (c), n, qualityFade);

    // A missing channel's blocker is left as it is.
    auto spareBlockers = dcBlockers;
    OutputStage output (channels > 0 ? dcBlockers[0] : spareBlockers[0], channels > 1 ? dcBlockers[1] : spareBlockers[1],
                        dryBuffer.getReadPointer (0), dryBuffer.getReadPointer (1), ramps[R::outGain].data(),
                        ramps[R::dryWet].data(), ramps[R::dryWet].isHeld());

    if (settings.filterActive && settings.distortionActive && ! qualityFade.running())
    {
        // All stages in one loop (SerialStages.h): the same bits, in about
        // the time of the slowest. The bypass delays keep the distortion's
        // input as their history.
        MultimodeFilter::Run filterRun (filter, n, filterInputs);
        Distortion::Run distortionRun (distortion, ramps[R::drive].data(), ramps[R::shape].data(),
                                       settings.feedback, qualityFade.to);
        float* middleLeft = betweenStages.getWritePointer (0);
        float* middleRight = betweenStages.getWritePointer (1);

        // With AVX2 at 2x the loop and the stages' steps are one function
        // built for AVX2 (SerialStagesAvx2.h).
        const bool avx2Loop = kernels::activePath() == kernels::Path::avx2 && distortionRun.usesChainKernel();

        if (settings.filterPost)
        {
            bypassDelays[0].record (left, n);
            bypassDelays[1].record (right, n);
            if (avx2Loop)
                kernels::detail::serialStagesAvx2 (filterRun, distortionRun, output, left, right, middleLeft, middleRight, n, false);
            else
                runInSeries (distortionRun, filterRun, output, left, right, middleLeft, middleRight, n);
        }
        else
        {
            if (avx2Loop)
                kernels::detail::serialStagesAvx2 (filterRun, distortionRun, output, left, right, middleLeft, middleRight, n, true);
            else
                runInSeries (filterRun, distortionRun, output, left, right, middleLeft, middleRight, n);
            bypassDelays[0].record (middleLeft, n);
            bypassDelays[1].record (middleRight, n);
        }

        filterRun.finish();
        distortionRun.finish();
    }
    else
    {
        if (settings.filterActive && ! settings.filterPost)
            filter.process (left, right, n, filterInputs);

        // The delay of a higher factor also applies when the distortion is
        // off, so what the host compensates stays in time.
        if (settings.distortionActive)
        {
            bypassDelays[0].record (left, n);
            bypassDelays[1].record (right, n);
        }
        else
        {
            bypassDelays[0].process (left, n, qualityFade);
            bypassDelays[1].process (right, n, qualityFade);
        }

        if (settings.distortionActive)
            distortion.process (left, right, n, ramps[R::drive].data(), ramps[R::shape].data(), settings.feedback,
                                qualityFade);

        if (settings.filterActive && settings.filterPost)
            filter.process (left, right, n, filterInputs);

        output.process (left, right, n);
    }

    output.finish();
}

void SignalChain::settleFilterStates() noexcept
{
    // With denormals flushed, the filter's integrators stall on silence at a
    // tiny value (1e-38 to 1e-36) or at -0 instead of reaching +0: a decay
    // whose next step would be subnormal adds nothing. On silent input a
    // state below 1e-30 (600 dB under full scale) becomes +0, so a silent
    // chain comes to rest; sound input is never touched.
    for (int c = 0; c < channelCount; ++c)
    {
        auto& state = filter.state (c);
        for (float* v : { &state.s1, &state.s2 })
            if (std::abs (*v) < 1.0e-30f)
                *v = 0.0f;
    }
}

void SignalChain::finishSlice (const Slice& slice) noexcept
{
    const int n = slice.n;

    // The bypass mix on the aligned dry signal, then the pad to the reported
    // latency (both delay the dry signal to it exactly).
    float* outs[] = { slice.left, slice.right };
    const float* dry[] = { dryBuffer.getReadPointer (0), dryBuffer.getReadPointer (1) };
    bypassFade.process (outs, dry, slice.channels, n, bypassParameter.get());

    for (int c = 0; c < slice.channels; ++c)
        latencyPads[(size_t) c].process (outs[c], n, padFade.from, padFade.to, padFade);

    qualityFade.advance (n);
    padFade.advance (n);

    if (slice.wholeBlock)
        outputLevel.exchange (slice.buffer.getMagnitude (0, n));
}

bool SignalChain::isAtRest (int channels) const noexcept
{
    if (qualityFade.running() || padFade.running())
        return false;

    // A stage that is off keeps its state untouched, whatever it holds.
    if ((settings.filterActive && ! filter.isAtRest()) || (settings.distortionActive && ! distortion.isAtRest (qualityFade.to)))
        return false;

    for (size_t c = 0; c < (size_t) channelCount; ++c)
        if (! dcBlockers[c].isAtRest())
            return false;

    for (size_t c = 0; c < (size_t) channels; ++c)
        if (! dryDelays[c].isClear() || ! bypassDelays[c].isClear() || ! latencyPads[c].isClear())
            return false;

    return true;
}

bool SignalChain::isSilent (const juce::AudioBuffer<float>& buffer, int start, int n, int channels) noexcept
{
    for (int c = 0; c < channels; ++c)
        if (! allPositiveZero (buffer.getReadPointer (c, start), n))
            return false;
    return true;
}

} // namespace vorlane
