#include <gtest/gtest.h>

#include "PluginHost.h"

// The filter and the LFO through the built VST3 at every common sample rate:
// finite everywhere, resonance 0 never sustains, full resonance sings at
// 1 kHz as at 44.1 kHz, and LFO rates are right in Hz.

namespace
{

const double sampleRates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0 };
constexpr int blockSize = 512;

struct Rig
{
    explicit Rig (double r) : rate (r)
    {
        juce::String error;
        plugin = vorlane::host::loadPlugin (VORLANE_VST3_BUNDLE, rate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
    }

    void set (std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [id, value] : values)
            ASSERT_TRUE (vorlane::host::setParameterPlain (*plugin, id, value)) << id;
    }

    /** Starts afresh (the host's re-preparation clears the filter), lets the
        parameter ramps settle on silence, then plays the signal. */
    std::vector<float> play (const std::vector<float>& signal, bool settle = true)
    {
        if (settle)
        {
            plugin->prepareToPlay (rate, blockSize);
            run (std::vector<float> ((size_t) (rate * 0.2), 0.0f));
        }
        return run (signal);
    }

    std::vector<float> run (const std::vector<float>& signal)
    {
        juce::AudioBuffer<float> in (2, (int) signal.size());
        for (int c = 0; c < 2; ++c)
            in.copyFrom (c, 0, signal.data(), (int) signal.size());
        double seconds = 0.0;
        const auto out = vorlane::host::render (*plugin, in, blockSize, seconds);
        return { out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples() };
    }

    std::vector<float> sineThenSilence (double freq, float amplitude, double seconds, double silence) const
    {
        std::vector<float> x ((size_t) (rate * (seconds + silence)), 0.0f);
        for (size_t i = 0; i < (size_t) (rate * seconds); ++i)
            x[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * freq * (double) i / rate);
        return x;
    }

    size_t samples (double seconds) const { return (size_t) (rate * seconds); }

    double rate;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

float peak (const std::vector<float>& y, size_t from, size_t to)
{
    float m = 0.0f;
    for (size_t i = from; i < to; ++i)
        m = std::max (m, std::abs (y[i]));
    return m;
}

bool allFinite (const std::vector<float>& y)
{
    return std::all_of (y.begin(), y.end(), [] (float v) { return std::isfinite (v); });
}

/** Frequency from the rising zero crossings (interpolated) of y[from, end). */
double frequencyOf (const std::vector<float>& y, size_t from, double rate)
{
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t i = from + 1; i < y.size(); ++i)
        if (y[i - 1] < 0.0f && y[i] >= 0.0f)
        {
            const double t = (double) (i - 1) + (double) y[i - 1] / ((double) y[i - 1] - (double) y[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
    return count > 1 ? (count - 1) * rate / (last - first) : 0.0;
}

/** LFO frequency from a square LFO that gates a tone: the times at which the
    tone's envelope (peaks over 1 ms windows) opens. */
double gateFrequencyOf (const std::vector<float>& y, double rate)
{
    const auto window = (size_t) (rate / 1000.0);
    bool open = true; // the first opening is taken only after a closed stretch
    double first = -1.0, last = -1.0;
    int count = 0;
    for (size_t start = 0; start + window <= y.size(); start += window)
    {
        const float p = peak (y, start, start + window);
        if (! open && p > 0.2f)
        {
            open = true;
            const double t = (double) start / rate;
            if (first < 0.0)
                first = t;
            last = t;
            ++count;
        }
        else if (open && p < 0.05f)
            open = false;
    }
    return count > 1 ? (count - 1) / (last - first) : 0.0;
}

TEST (SampleRates, FilterIsFiniteAtEveryCornerAndRate)
{
    for (double rate : sampleRates)
    {
        SCOPED_TRACE (rate);
        Rig rig (rate);
        ASSERT_NE (rig.plugin, nullptr);
        rig.set ({ { "distortion_active", 0 }, { "lpf_gain", 0 }, { "hpf_gain", 0 }, { "bpf_gain", 0 }, { "notch_gain", 0 } });

        // From the default 11 kHz straight down to 80 Hz: the ramp crosses the
        // whole range; the LFO at audio rate sweeps up to its 11 kHz ceiling.
        rig.set ({ { "filter_cutoff", 80 }, { "filter_resonance", 100 }, { "filter_cutoff_mod_depth", 100 },
                   { "lfo_high_rate_mode", 1 }, { "lfo_high_rate", 1000 } });
        EXPECT_TRUE (allFinite (rig.play (rig.sineThenSilence (440.0, 0.5f, 0.3, 0.0), false)));

        for (float cutoff : { 80.0f, 1000.0f, 11000.0f })
            for (float resonance : { 0.0f, 100.0f })
                for (float depth : { 0.0f, 100.0f })
                {
                    rig.set ({ { "filter_cutoff", cutoff }, { "filter_resonance", resonance }, { "filter_cutoff_mod_depth", depth } });
                    const auto y = rig.play (rig.sineThenSilence (440.0, 0.5f, 0.2, 0.0));
                    EXPECT_TRUE (allFinite (y)) << cutoff << " Hz, resonance " << resonance << ", depth " << depth;
                    EXPECT_LT (peak (y, 0, y.size()), 8.0f) << cutoff << " Hz, resonance " << resonance << ", depth " << depth;
                }
    }
}

TEST (SampleRates, ResonanceZeroNeverSustains)
{
    for (double rate : sampleRates)
    {
        SCOPED_TRACE (rate);
        Rig rig (rate);
        ASSERT_NE (rig.plugin, nullptr);
        rig.set ({ { "distortion_active", 0 }, { "filter_resonance", 0 }, { "bpf_gain", 0 } });

        for (float cutoff : { 80.0f, 124.0f, 300.0f, 3000.0f, 11000.0f })
        {
            rig.set ({ { "filter_cutoff", cutoff } });
            // 1 s of a -6 dBFS sine, then 2 s of silence.
            const auto y = rig.play (rig.sineThenSilence (440.0, 0.5f, 1.0, 2.0));
            EXPECT_LT (peak (y, y.size() - rig.samples (0.02), y.size()), 1e-4f) << cutoff << " Hz";
        }
    }
}

TEST (SampleRates, FullResonanceSingsAt1kHzAsAt44k1)
{
    // Band-pass alone, one small impulse, then 2 s on its own.
    const auto sing = [] (Rig& rig)
    {
        rig.set ({ { "distortion_active", 0 }, { "filter_resonance", 100 }, { "filter_cutoff", 1000 },
                   { "lpf_gain", -70 }, { "bpf_gain", 0 } });
        std::vector<float> x (rig.samples (2.0), 0.0f);
        x[0] = 0.01f;
        return rig.play (x);
    };

    Rig reference (44100.0);
    ASSERT_NE (reference.plugin, nullptr);
    const auto r = sing (reference);
    const float referenceLevel = peak (r, r.size() - reference.samples (0.5), r.size());
    EXPECT_NEAR (referenceLevel, 0.12f, 0.02f);

    for (double rate : sampleRates)
    {
        SCOPED_TRACE (rate);
        Rig rig (rate);
        ASSERT_NE (rig.plugin, nullptr);
        const auto y = sing (rig);
        const size_t tail = y.size() - rig.samples (0.5);
        EXPECT_NEAR (frequencyOf (y, tail, rate), 1000.0, 50.0);

        // At and above 44.1 kHz the level matches within 15 %; below it 1 kHz
        // is a large part of the band (an eighth of 8 kHz) and the discrete
        // filter sings up to half as loud again.
        const float ratio = peak (y, tail, y.size()) / referenceLevel;
        EXPECT_GT (ratio, 0.85f);
        EXPECT_LT (ratio, rate < 44100.0 ? 1.5f : 1.15f);
    }
}

TEST (SampleRates, LfoRatesAreRightInHz)
{
    struct Case { const char* what; std::initializer_list<std::pair<const char*, float>> settings; double hz; };
    const Case cases[] = {
        { "free 4 Hz", { { "lfo_sync", 0 }, { "lfo_high_rate_mode", 0 }, { "lfo_rate", 4 } }, 4.0 },
        { "1/16 at 120 BPM", { { "lfo_sync", 1 }, { "lfo_synced_rate", 15 } }, 8.0 },
        { "audio rate 40 Hz", { { "lfo_high_rate_mode", 1 }, { "lfo_high_rate", 40 } }, 40.0 },
    };

    for (double rate : sampleRates)
    {
        SCOPED_TRACE (rate);
        Rig rig (rate);
        ASSERT_NE (rig.plugin, nullptr);
        // A square LFO at full depth switches the cutoff between 80 Hz and the
        // top, and so gates a 1 kHz tone.
        rig.set ({ { "distortion_active", 0 }, { "filter_cutoff", 80 }, { "filter_cutoff_mod_depth", 100 }, { "lfo_wave", 1 } });

        for (const auto& c : cases)
        {
            rig.set (c.settings);
            const auto y = rig.play (rig.sineThenSilence (1000.0, 0.5f, 1.5, 0.0));
            EXPECT_NEAR (gateFrequencyOf (y, rate), c.hz, c.hz * 0.005) << c.what;
        }
    }
}

} // namespace
