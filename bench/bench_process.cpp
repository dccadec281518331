// Cost of the plug-in's block processing per stereo frame, next to a JUCE dsp
// chain of similar function measured in the same run.
#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include "PluginProcessor.h"

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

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

void BM_VorlaneProcessBlock (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VorlaneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // All stages on, the LFO moving the cutoff, every filter output in use.
    setPlain (processor, "filter_cutoff", 1200.0f);
    setPlain (processor, "filter_resonance", 60.0f);
    setPlain (processor, "filter_cutoff_mod_depth", 70.0f);
    setPlain (processor, "lfo_rate", 3.0f);
    setPlain (processor, "hpf_gain", -12.0f);
    setPlain (processor, "bpf_gain", -6.0f);
    setPlain (processor, "notch_gain", -20.0f);
    setPlain (processor, "drive", 60.0f);
    setPlain (processor, "feedback", 30.0f);
    setPlain (processor, "dry_wet", 80.0f);

    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    fillSignal (source);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["ns/frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** Reference: a JUCE dsp chain of similar function — a per-sample modulated
    TPT state-variable filter, 2x polyphase IIR oversampling and a tanh shaper. */
void BM_JuceDspReference (benchmark::State& state)
{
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

    state.counters["ns/frame"] = benchmark::Counter ((double) state.iterations() * blockSize,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK (BM_VorlaneProcessBlock)->Unit (benchmark::kMicrosecond)->MinTime (0.5);
BENCHMARK (BM_JuceDspReference)->Unit (benchmark::kMicrosecond)->MinTime (0.5);

/** Prints the ratio of the two runs' per-frame costs after the usual report. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            perFrame[run.benchmark_name()] = run.GetAdjustedCPUTime() / blockSize;
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const double ours = perFrame["BM_VorlaneProcessBlock/min_time:0.500"];
        const double ref = perFrame["BM_JuceDspReference/min_time:0.500"];
        if (ours > 0.0 && ref > 0.0)
            std::printf ("\nVorlane processBlock: %.1f ns (CPU) per stereo frame; JUCE dsp reference: %.1f ns; ratio %.2f\n",
                         ours * 1000.0, ref * 1000.0, ours / ref);
    }

private:
    std::map<std::string, double> perFrame;
};

} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
