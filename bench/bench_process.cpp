// Cost of the plug-in's block processing per stereo frame, next to a JUCE dsp
// chain of similar function measured in the same run, and of each stage alone.
#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include "ParameterFacts.h"
#include "PluginProcessor.h"
#include "dsp/Distortion.h"
#include "dsp/Lfo.h"
#include "dsp/LinearRamp.h"
#include "dsp/MultimodeFilter.h"
#include "dsp/DcBlocker.h"
#include "dsp/OutputStage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

using vorlane::VorlaneAudioProcessor;

namespace
{

namespace paramID = vorlane::paramID;

void fillSignal (juce::AudioBuffer<float>& buffer)
{
    juce::Random r (42);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, 0.5f * std::sin (0.01f * (float) i * (float) (c + 1)) + 0.05f * (r.nextFloat() - 0.5f));
}

void setPlain (VorlaneAudioProcessor& p, const char* id, float value)
{
    auto* param = p.getTreeState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void perFrame (benchmark::State& state, int blockSize)
{
    state.counters["ns/frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Arguments: sample rate, block size. */
void runProcessBlock (benchmark::State& state, double sampleRate, int blockSize, float feedback, int quality = 2,
                      bool silent = false)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VorlaneAudioProcessor processor;
    processor.setPlaybackQuality (quality);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // All stages on, the LFO moving the cutoff, every filter output in use.
    setPlain (processor, paramID::filterCutoff, 1200.0f);
    setPlain (processor, paramID::filterResonance, 60.0f);
    setPlain (processor, paramID::filterCutoffModDepth, 70.0f);
    setPlain (processor, paramID::lfoRate, 3.0f);
    setPlain (processor, paramID::hpfGain, -12.0f);
    setPlain (processor, paramID::bpfGain, -6.0f);
    setPlain (processor, paramID::notchGain, -20.0f);
    setPlain (processor, paramID::drive, 60.0f);
    setPlain (processor, paramID::feedback, feedback);
    setPlain (processor, paramID::dryWet, 80.0f);

    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillSignal (source);
    juce::MidiBuffer midi;

    if (silent)
    {
        // The signal, then silence until the chain has come to rest (a
        // track that has been silent for a while).
        for (int i = 0; i < (int) (sampleRate / blockSize); ++i)
        {
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
        }
        source.clear();
        for (int i = 0; i < (int) (3.0 * sampleRate / blockSize); ++i)
        {
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
        }
        if (processor.getSignalChain().getSkippedSlices() == 0)
            state.SkipWithError ("the chain never came to rest");
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    perFrame (state, blockSize);
}

void BM_VorlaneProcessBlock (benchmark::State& state)
{
    runProcessBlock (state, (double) state.range (0), (int) state.range (1), 30.0f);
}

/** The same without feedback (the default): the distortion no longer waits
    for each output sample before the next. */
void BM_VorlaneProcessBlockNoFeedback (benchmark::State& state)
{
    runProcessBlock (state, (double) state.range (0), (int) state.range (1), 0.0f);
}

/** The same settings (feedback 0) on a track whose input has been digital
    silence for seconds: the chain is at rest and its work is skipped. */
void BM_VorlaneProcessBlockSilentInput (benchmark::State& state)
{
    runProcessBlock (state, 48000.0, (int) state.range (0), 0.0f, 2, true);
}

/** Reference: a JUCE dsp chain of similar function — a per-sample modulated
    TPT state-variable filter, 2x polyphase IIR oversampling and a tanh shaper.
    Arguments: sample rate, block size. */
void BM_JuceDspReference (benchmark::State& state)
{
    const auto sampleRate = (double) state.range (0);
    const auto blockSize = (int) state.range (1);
    juce::dsp::StateVariableTPTFilter<float> svf;
    juce::dsp::Oversampling<float> oversampling (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };
    svf.prepare (spec);
    svf.setResonance (2.0f);
    oversampling.initProcessing ((size_t) blockSize);

    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillSignal (source);
    float lfoPhase = 0.0f;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);

        for (int i = 0; i < blockSize; ++i)
        {
            lfoPhase += 3.0f / (float) sampleRate;
            if (lfoPhase >= 1.0f)
                lfoPhase -= 1.0f;
            svf.setCutoffFrequency (1200.0f + 4000.0f * (0.5f + 0.5f * std::sin (6.2831853f * lfoPhase)));
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, svf.processSample (c, buffer.getSample (c, i)));
        }

        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampling.processSamplesUp (block);
        for (size_t c = 0; c < up.getNumChannels(); ++c)
        {
            auto* d = up.getChannelPointer (c);
            for (size_t i = 0; i < up.getNumSamples(); ++i)
                d[i] = std::tanh (d[i] * 12.0f);
        }
        oversampling.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    perFrame (state, blockSize);
}

//==============================================================================
// Each stage alone, on a stereo block of 512 at 48 kHz with the settings of
// the whole-block case above.
constexpr int stageBlock = 512;

struct StageInputs
{
    StageInputs()
    {
        fillSignal (source);
        buffer.makeCopyOf (source, true);
    }

    void fill (float* v, float x) { std::fill (v, v + stageBlock + 32, x); }

    juce::AudioBuffer<float> source { 2, stageBlock }, buffer { 2, stageBlock };
    std::vector<float> cutoff = std::vector<float> (stageBlock + 32, 1200.0f), lfo = std::vector<float> (stageBlock + 32, 0.5f);
    std::vector<float> lp = std::vector<float> (stageBlock + 32, 1.0f), hp = std::vector<float> (stageBlock + 32, 0.25f);
    std::vector<float> bp = std::vector<float> (stageBlock + 32, 0.5f), notch = std::vector<float> (stageBlock + 32, 0.1f);
    std::vector<float> drive = std::vector<float> (stageBlock + 32, 0.6f), shape = std::vector<float> (stageBlock + 32, 0.5f);
    std::vector<float> modulation = std::vector<float> (stageBlock + 32, 0.5f);
};

void BM_StageFilter (benchmark::State& state)
{
    StageInputs s;
    vorlane::MultimodeFilter filter;
    filter.prepare (48000.0);
    vorlane::FilterInputs in;
    in.resonance = 0.6f;
    in.modDepth = 0.49f;
    in.inverseSampleRate = 1.0 / 48000.0;
    in.cutoff = s.cutoff.data();
    in.lpfGain = s.lp.data();
    in.hpfGain = s.hp.data();
    in.bpfGain = s.bp.data();
    in.notchGain = s.notch.data();
    in.modulation = s.modulation.data();

    for (auto _ : state)
    {
        std::copy (s.lfo.begin(), s.lfo.end(), s.modulation.begin()); // the LFO block, turned into cutoffs again
        filter.process (s.buffer.getWritePointer (0), s.buffer.getWritePointer (1), stageBlock, in);
        benchmark::DoNotOptimize (s.buffer.getReadPointer (0));
    }
    perFrame (state, stageBlock);
}

void BM_StageDistortion (benchmark::State& state)
{
    StageInputs s;
    vorlane::Distortion distortion;

    for (auto _ : state)
    {
        distortion.process (s.buffer.getWritePointer (0), s.buffer.getWritePointer (1), stageBlock, s.drive.data(), s.shape.data(),
                            (float) state.range (0) / 100.0f);
        benchmark::DoNotOptimize (s.buffer.getReadPointer (0));
    }
    perFrame (state, stageBlock);
}

/** The distortion alone at an oversampling factor (argument: 2, 4, 8, 16). */
void BM_DistortionFactor (benchmark::State& state)
{
    StageInputs s;
    vorlane::Distortion distortion;
    vorlane::oversampling::FactorFade fade;
    fade.jump ((int) state.range (0));

    for (auto _ : state)
    {
        distortion.process (s.buffer.getWritePointer (0), s.buffer.getWritePointer (1), stageBlock, s.drive.data(),
                            s.shape.data(), 0.3f, fade);
        benchmark::DoNotOptimize (s.buffer.getReadPointer (0));
    }
    perFrame (state, stageBlock);
}

/** The whole processBlock of the first case at 48 kHz, 512, at a playback
    quality (argument: 2, 4, 8, 16). */
void BM_ProcessBlockQuality (benchmark::State& state)
{
    runProcessBlock (state, 48000.0, stageBlock, 30.0f, (int) state.range (0));
}

/** The LFO block and the nine ramps, re-aimed every block as the processor does. */
void BM_StageLfoAndRamps (benchmark::State& state)
{
    vorlane::Lfo lfo;
    lfo.prepare (48000.0);
    vorlane::LfoSettings settings;
    settings.rate = 3.0f;
    std::vector<float> out (stageBlock + 32);
    vorlane::ParameterRamps ramps { { 11000.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f } };
    const float targets[] = { 1200.0f, 1.0f, 0.25f, 0.5f, 0.1f, 0.6f, 0.5f, 1.0f, 0.8f };

    for (auto _ : state)
    {
        lfo.process (out.data(), stageBlock, settings, 1.0 / 48000.0);
        for (size_t r = 0; r < ramps.ramps.size(); ++r)
        {
            ramps.ramps[r].aim (targets[r], 4800);
            ramps.ramps[r].process (stageBlock);
        }
        benchmark::DoNotOptimize (out.data());
        benchmark::DoNotOptimize (ramps.ramps[0].data());
    }
    perFrame (state, stageBlock);
}

/** DC blockers, output gain and dry/wet mix of both channels. */
void BM_StageMix (benchmark::State& state)
{
    StageInputs s;
    std::array<vorlane::DcBlocker, 2> dc;
    for (auto& d : dc)
        d.prepare (48000.0);
    std::vector<float> gain (stageBlock, 1.0f), mix (stageBlock, 0.8f);

    for (auto _ : state)
    {
        vorlane::OutputStage output (dc[0], dc[1], s.source.getReadPointer (0), s.source.getReadPointer (1), gain.data(), mix.data());
        output.process (s.buffer.getWritePointer (0), s.buffer.getWritePointer (1), stageBlock);
        output.finish();
        benchmark::DoNotOptimize (s.buffer.getReadPointer (0));
    }
    perFrame (state, stageBlock);
}

/** The machines this runs on are shared, so each case runs five times, and
    main() interleaves the repetitions of all cases at random: the plug-in and
    the reference meet the same disturbances. The summary takes each case's
    least disturbed repetition (the minimum). */
double minimum (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); }

void repeated (benchmark::internal::Benchmark* b)
{
    b->Repetitions (5)->ComputeStatistics ("min", minimum)->DisplayAggregatesOnly (true)->Unit (benchmark::kMicrosecond);
}

} // namespace

BENCHMARK (BM_VorlaneProcessBlock)->Args ({ 48000, 512 })->Args ({ 96000, 512 })->Args ({ 48000, 32 })->Apply (repeated)->MinTime (0.2);
BENCHMARK (BM_VorlaneProcessBlockNoFeedback)->Args ({ 48000, 512 })->Args ({ 48000, 32 })->Apply (repeated)->MinTime (0.2);
BENCHMARK (BM_VorlaneProcessBlockSilentInput)->Arg (512)->Arg (32)->Apply (repeated)->MinTime (0.2);
BENCHMARK (BM_JuceDspReference)->Args ({ 48000, 512 })->Args ({ 96000, 512 })->Args ({ 48000, 32 })->Apply (repeated)->MinTime (0.2);
BENCHMARK (BM_StageFilter)->Apply (repeated)->MinTime (0.1);
BENCHMARK (BM_StageDistortion)->Arg (30)->Arg (0)->Apply (repeated)->MinTime (0.1);
BENCHMARK (BM_StageLfoAndRamps)->Apply (repeated)->MinTime (0.1);
BENCHMARK (BM_StageMix)->Apply (repeated)->MinTime (0.1);
BENCHMARK (BM_DistortionFactor)->Arg (2)->Arg (4)->Arg (8)->Arg (16)->Apply (repeated)->MinTime (0.1);
BENCHMARK (BM_ProcessBlockQuality)->Arg (2)->Arg (4)->Arg (8)->Arg (16)->Apply (repeated)->MinTime (0.1);

namespace
{

/** After the usual report: the per-frame cost of each run, the ratio of the
    plug-in to the reference at each rate and block size, the small-block
    overhead, and the share of one core per instance. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
        {
            const auto it = run.counters.find ("ns/frame");
            if (it != run.counters.end() && run.run_type == Run::RT_Aggregate && run.aggregate_name == "min")
                perFrame[run.run_name.function_name + "/" + run.run_name.args] = it->second.value * 1.0e9;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\nper stereo frame (ns, CPU; the least disturbed of 5 interleaved repetitions):\n");
        const std::pair<const char*, double> configs[] = { { "48000/512", 48000.0 }, { "96000/512", 96000.0 }, { "48000/32", 48000.0 } };
        for (const auto& [args, rate] : configs)
        {
            const double ours = perFrame["BM_VorlaneProcessBlock/" + std::string (args)];
            const double ref = perFrame["BM_JuceDspReference/" + std::string (args)];
            if (ours > 0.0 && ref > 0.0)
                std::printf ("  processBlock %-10s %7.1f   JUCE dsp reference %7.1f   ratio %.2f   %.2f %% of one core\n",
                             args, ours, ref, ours / ref, ours * rate * 1.0e-7);
        }
        {
            const double ours = perFrame["BM_VorlaneProcessBlockNoFeedback/48000/512"];
            const double ref = perFrame["BM_JuceDspReference/48000/512"];
            if (ours > 0.0 && ref > 0.0)
                std::printf ("  the same, feedback 0   %7.1f   JUCE dsp reference %7.1f   ratio %.2f   %.2f %% of one core\n",
                             ours, ref, ours / ref, ours * 48000.0 * 1.0e-7);
        }
        {
            // The silent track against the active one, in the same run.
            const double silent = perFrame["BM_VorlaneProcessBlockSilentInput/512"];
            const double active = perFrame["BM_VorlaneProcessBlockNoFeedback/48000/512"];
            if (silent > 0.0 && active > 0.0)
                std::printf ("  silent input           %7.1f   active (feedback 0) %7.1f   ratio %.3f   %.3f %% of one core\n",
                             silent, active, silent / active, silent * 48000.0 * 1.0e-7);
            const double silentSmall = perFrame["BM_VorlaneProcessBlockSilentInput/32"];
            const double activeSmall = perFrame["BM_VorlaneProcessBlock/48000/32"];
            if (silentSmall > 0.0 && activeSmall > 0.0)
                std::printf ("  silent input, 32       %7.1f   active (feedback 30) %6.1f   ratio %.3f\n",
                             silentSmall, activeSmall, silentSmall / activeSmall);
        }
        const double small = perFrame["BM_VorlaneProcessBlock/48000/32"], large = perFrame["BM_VorlaneProcessBlock/48000/512"];
        if (small > 0.0 && large > 0.0)
            std::printf ("  32-sample blocks cost %.2f times 512-sample blocks per frame\n", small / large);
        const double smallOpen = perFrame["BM_VorlaneProcessBlockNoFeedback/48000/32"];
        const double largeOpen = perFrame["BM_VorlaneProcessBlockNoFeedback/48000/512"];
        if (smallOpen > 0.0 && largeOpen > 0.0)
            std::printf ("  the same, feedback 0: %.2f times\n", smallOpen / largeOpen);

        // The block against its longest chain: with feedback the distortion's
        // (each sample waits for the output before it), without it the filter's.
        const double reference = perFrame["BM_JuceDspReference/48000/512"];
        const std::tuple<const char*, const char*, const char*, const char*> chains[] = {
            { "feedback 0", "BM_VorlaneProcessBlockNoFeedback/48000/512", "filter", "BM_StageFilter/" },
            { "feedback 30 %", "BM_VorlaneProcessBlock/48000/512", "distortion", "BM_StageDistortion/30" }
        };
        for (const auto& [label, block, stageName, stage] : chains)
        {
            const double b = perFrame[block], longest = perFrame[stage];
            if (b > 0.0 && longest > 0.0 && reference > 0.0)
                std::printf ("  %-13s  processBlock %5.1f / %-10s alone %5.1f = %.2f   JUCE dsp reference ratio %.2f\n", label,
                             b, stageName, longest, b / longest, b / reference);
        }
        for (const char* stage : { "BM_StageFilter/", "BM_StageDistortion/30", "BM_StageDistortion/0", "BM_StageLfoAndRamps/", "BM_StageMix/" })
            if (perFrame.count (stage) != 0)
                std::printf ("  %-22s %7.1f\n", stage + 3, perFrame[stage]);

        // Oversampling factors against 2x, each measured in this run.
        const double distortion2 = perFrame["BM_DistortionFactor/2"], block2 = perFrame["BM_ProcessBlockQuality/2"];
        if (distortion2 > 0.0 && block2 > 0.0)
        {
            std::printf ("\nquality (ns per stereo frame; ratio to 2x):\n");
            for (const char* factor : { "2", "4", "8", "16" })
            {
                const double d = perFrame["BM_DistortionFactor/" + std::string (factor)];
                const double b = perFrame["BM_ProcessBlockQuality/" + std::string (factor)];
                std::printf ("  %2sx  distortion %7.1f (%5.2f)   processBlock %7.1f (%5.2f)   %.2f %% of one core at 48 kHz\n",
                             factor, d, d / distortion2, b, b / block2, b * 48000.0 * 1.0e-7);
            }
        }
    }

private:
    std::map<std::string, double> perFrame;
};

} // namespace

int main (int argc, char** argv)
{
    // Repetitions of different cases interleaved at random, unless asked otherwise.
    std::vector<char*> args (argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of (args.begin(), args.end(), [] (const char* a) { return std::strstr (a, "random_interleaving") != nullptr; }))
        args.insert (args.begin() + 1, interleave);
    int count = (int) args.size();
    benchmark::Initialize (&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
