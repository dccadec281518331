// The sound must not move when the processing is reorganised for speed: each
// case renders five seconds through the processor and is compared with the
// render of the reference build (the commit tagged sound-reference-1.5.0).
//
// Five seconds of stereo float for every case is 30 MB that no compressor
// shrinks, so the repository keeps a compact form of each render
// (renders.tar.xz): a hash of the exact bits of every tenth of a second and
// every 16th frame. A tenth whose hash matches is bit-identical; one that
// does not is checked on its stored frames. scripts/golden-renders.sh makes
// the full renders from the tagged commit; with them (VORLANE_GOLDEN_FULL) the
// test checks every sample.
//
// Writing a fresh set (only when the sound is meant to change):
//   VORLANE_GOLDEN_WRITE=<folder> build/tests/golden/vorlane-golden-tests
//   writes <case>.f32 (full) and <case>.compact; pack the .compact files as
//   tests/golden/renders.tar.xz.
#include <gtest/gtest.h>

#include "PrivateHome.h"
#include "TestHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

using vorlane::VorlaneAudioProcessor;
using namespace vorlane::test;

namespace
{

struct GoldenCase
{
    const char* name;
    double rate;
    int block;
    std::vector<std::pair<const char*, float>> settings;
    float tolerance = 1.0e-6f;
};

// The random LFO waves are left out: their tables are drawn from a randomly
// seeded generator per instance, so no two renders agree.
const std::vector<GoldenCase>& goldenCases()
{
    static const std::vector<GoldenCase> cases {
        { "defaults", 48000.0, 512, {} },
        { "lpf_resonant", 48000.0, 512, { { "distortion_active", 0 }, { "filter_cutoff", 700 }, { "filter_resonance", 92 } } },
        { "hpf_resonant", 48000.0, 512, { { "distortion_active", 0 }, { "filter_cutoff", 1500 }, { "filter_resonance", 85 },
                                          { "lpf_gain", -70 }, { "hpf_gain", 0 } } },
        { "bpf_resonant", 48000.0, 512, { { "distortion_active", 0 }, { "filter_cutoff", 400 }, { "filter_resonance", 100 },
                                          { "lpf_gain", -70 }, { "bpf_gain", 6 } } },
        { "notch_resonant", 48000.0, 512, { { "distortion_active", 0 }, { "filter_cutoff", 2500 }, { "filter_resonance", 80 },
                                            { "lpf_gain", -70 }, { "notch_gain", 0 } } },
        { "blend_resonant", 48000.0, 512, { { "filter_cutoff", 900 }, { "filter_resonance", 95 }, { "lpf_gain", -3 },
                                            { "hpf_gain", -9 }, { "bpf_gain", -2 }, { "notch_gain", -12 }, { "drive", 20 } } },
        { "lfo_free_sine", 48000.0, 512, { { "filter_cutoff", 300 }, { "filter_resonance", 60 }, { "filter_cutoff_mod_depth", 90 },
                                           { "lfo_rate", 2.5f }, { "lfo_wave", 0 }, { "drive", 35 }, { "shape", 20 } } },
        { "lfo_sync_square", 48000.0, 512, { { "filter_cutoff", 500 }, { "filter_resonance", 70 },
                                                      { "filter_cutoff_mod_depth", 75 }, { "lfo_sync", 1 },
                                                      { "lfo_synced_rate", 13 }, { "lfo_wave", 1 }, { "bpf_gain", -6 } } },
        { "lfo_sync_triangle", 48000.0, 512, { { "filter_cutoff", 250 }, { "filter_resonance", 50 },
                                               { "filter_cutoff_mod_depth", 100 }, { "lfo_sync", 1 },
                                               { "lfo_synced_rate", 11 }, { "lfo_wave", 4 }, { "hpf_gain", -10 } } },
        { "lfo_audio_saw_up", 48000.0, 512, { { "filter_cutoff", 800 }, { "filter_resonance", 75 }, { "filter_cutoff_mod_depth", 80 },
                                            { "lfo_high_rate_mode", 1 }, { "lfo_high_rate", 230 }, { "lfo_wave", 2 },
                                            { "notch_gain", -6 }, { "drive", 45 } } },
        { "lfo_audio_saw_down", 48000.0, 512, { { "filter_cutoff", 1200 }, { "filter_resonance", 40 },
                                                { "filter_cutoff_mod_depth", 60 }, { "lfo_high_rate_mode", 1 },
                                                { "lfo_high_rate", 870 }, { "lfo_wave", 3 }, { "lfo_sync", 1 } } },
        { "drive_hot_feedback", 48000.0, 512, { { "filter_active", 0 }, { "drive", 95 }, { "shape", 30 }, { "feedback", 85 } } },
        { "sine_fold_feedback", 48000.0, 512, { { "filter_active", 0 }, { "drive", 80 }, { "shape", 100 }, { "feedback", 60 } } },
        { "post_mix_gain", 48000.0, 512, { { "filter_post", 1 }, { "filter_cutoff", 1800 }, { "filter_resonance", 65 },
                                           { "filter_cutoff_mod_depth", 50 }, { "lfo_rate", 7 }, { "lfo_wave", 2 },
                                           { "hpf_gain", -12 }, { "notch_gain", -6 }, { "drive", 70 }, { "shape", 70 },
                                           { "feedback", 25 }, { "dry_wet", 55 }, { "out_gain", -7.5f } } },
        { "rate96_block32", 96000.0, 32, { { "filter_cutoff", 600 }, { "filter_resonance", 90 }, { "filter_cutoff_mod_depth", 70 },
                                           { "lfo_rate", 4 }, { "lfo_wave", 4 }, { "bpf_gain", -4 }, { "drive", 65 },
                                           { "shape", 55 }, { "feedback", 40 }, { "dry_wet", 85 }, { "out_gain", 3 } } },
    };
    return cases;
}

constexpr double seconds = 5.0;

/** Plucked notes with gaps, a slow sweep beneath and a little deterministic
    noise: every part of the filter and the shaper gets something to do, and
    the silences show the tails. The right channel plays other notes. */
float inputSample (int channel, std::int64_t i, double rate)
{
    const double t = (double) i / rate;
    const double notes[2][4] = { { 110.0, 164.8, 220.0, 329.6 }, { 82.4, 146.8, 196.0, 293.7 } };
    const double notePos = std::fmod (t, 0.625);
    const int note = (int) (t / 0.625) % 4;
    double v = 0.0;
    if (notePos < 0.5)
    {
        const double f = notes[channel][note];
        const double env = std::exp (-6.0 * notePos);
        v += 0.6 * env * (std::sin (2.0 * M_PI * f * notePos) + 0.3 * std::sin (2.0 * M_PI * 3.0 * f * notePos));
    }
    v += 0.1 * std::sin (2.0 * M_PI * 40.0 * seconds / std::log (200.0) * (std::pow (200.0, t / seconds) - 1.0) + channel);
    std::uint32_t h = (std::uint32_t) (i * 2654435761u + (std::uint32_t) channel * 40503u);
    h ^= h >> 15; h *= 2246822519u; h ^= h >> 13;
    v += 0.01 * ((double) (h & 0xffff) / 65535.0 - 0.5);
    return (float) v;
}

/** Interleaved stereo float32 of the whole render. */
std::vector<float> render (const GoldenCase& c)
{
    privateHome ("vorlane-golden-home");
    VorlaneAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (c.rate, c.block);
    processor.prepareToPlay (c.rate, c.block);
    for (const auto& [id, value] : c.settings)
        setPlain (processor, id, value);

    const auto total = (std::int64_t) std::llround (seconds * c.rate);
    std::vector<float> out ((size_t) total * 2);
    juce::AudioBuffer<float> buffer (2, c.block);
    juce::MidiBuffer midi;

    for (std::int64_t start = 0; start < total; start += c.block)
    {
        const int n = (int) std::min<std::int64_t> (c.block, total - start);
        buffer.setSize (2, n, false, false, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                buffer.setSample (ch, i, inputSample (ch, start + i, c.rate));
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                out[(size_t) (start + i) * 2 + (size_t) ch] = buffer.getSample (ch, i);
    }
    return out;
}

constexpr int subsampling = 16;
constexpr double chunkSeconds = 0.1;

template <typename T>
bool readFile (const juce::File& file, std::vector<T>& data)
{
    std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
    if (! in)
        return false;
    in.seekg (0, std::ios::end);
    const auto bytes = (size_t) in.tellg();
    in.seekg (0);
    data.resize (bytes / sizeof (T));
    in.read (reinterpret_cast<char*> (data.data()), (std::streamsize) (data.size() * sizeof (T)));
    return (bool) in;
}

template <typename T>
void writeFile (const juce::File& file, const std::vector<T>& data)
{
    file.getParentDirectory().createDirectory();
    std::ofstream (file.getFullPathName().toStdString(), std::ios::binary)
        .write (reinterpret_cast<const char*> (data.data()), (std::streamsize) (data.size() * sizeof (T)));
}

/** FNV-1a over the bits of each chunk's samples, then every 16th frame. */
struct Compact
{
    std::vector<std::uint64_t> hashes;
    std::vector<float> frames;
    size_t chunkSamples = 0;

    Compact (const std::vector<float>& render, double rate)
        : chunkSamples ((size_t) std::llround (chunkSeconds * rate) * 2)
    {
        for (size_t start = 0; start < render.size(); start += chunkSamples)
        {
            std::uint64_t h = 14695981039346656037ull;
            for (size_t i = start; i < std::min (render.size(), start + chunkSamples); ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &render[i], sizeof bits);
                for (int b = 0; b < 4; ++b)
                    h = (h ^ ((bits >> (8 * b)) & 0xffu)) * 1099511628211ull;
            }
            hashes.push_back (h);
        }
        for (size_t frame = 0; frame * 2 < render.size(); frame += subsampling)
        {
            frames.push_back (render[frame * 2]);
            frames.push_back (render[frame * 2 + 1]);
        }
    }

    /** The stored form: the hashes as pairs of floats' worth of bytes, then the frames. */
    std::vector<std::uint32_t> serialise() const
    {
        std::vector<std::uint32_t> out (hashes.size() * 2 + frames.size());
        std::memcpy (out.data(), hashes.data(), hashes.size() * sizeof (std::uint64_t));
        std::memcpy (out.data() + hashes.size() * 2, frames.data(), frames.size() * sizeof (float));
        return out;
    }
};

struct Comparison
{
    double worst = 0.0;
    size_t worstAt = 0, compared = 0;

    void add (float now, float reference, size_t at)
    {
        const double d = std::isnan (now) ? INFINITY : std::abs ((double) now - (double) reference);
        ++compared;
        if (d > worst)
        {
            worst = d;
            worstAt = at;
        }
    }
};

class GoldenRender : public ::testing::TestWithParam<GoldenCase> {};

TEST_P (GoldenRender, MatchesTheReferenceRender)
{
    const auto& c = GetParam();
    const auto out = render (c);

    if (const char* folder = std::getenv ("VORLANE_GOLDEN_WRITE"))
    {
        const auto file = juce::File (folder).getChildFile (juce::String (c.name) + ".f32");
        writeFile (file, out);
        writeFile (file.withFileExtension ("compact"), Compact (out, c.rate).serialise());
        GTEST_SKIP() << "wrote " << file.getFullPathName();
    }

    const Compact now (out, c.rate);
    const auto folder = juce::File (VORLANE_GOLDEN_DIR);
    std::vector<std::uint32_t> stored;
    ASSERT_TRUE (readFile (folder.getChildFile (juce::String (c.name) + ".compact"), stored))
        << "no reference for " << c.name << " in " << VORLANE_GOLDEN_DIR;
    ASSERT_EQ (stored.size(), now.serialise().size()) << c.name;

    // Tenths whose bits match are identical; the others are compared on the
    // stored frames, or on every sample when the full render is at hand.
    std::vector<float> full;
    const char* fullFolder = std::getenv ("VORLANE_GOLDEN_FULL");
    const bool haveFull = fullFolder != nullptr
                       && readFile (juce::File (fullFolder).getChildFile (juce::String (c.name) + ".f32"), full)
                       && full.size() == out.size();
    if (fullFolder != nullptr)
    {
        EXPECT_TRUE (haveFull) << "no full reference render of " << c.name << " in " << fullFolder;
    }

    const auto* storedFrames = reinterpret_cast<const float*> (stored.data() + now.hashes.size() * 2);
    Comparison cmp;
    size_t differingChunks = 0;
    for (size_t chunk = 0; chunk < now.hashes.size(); ++chunk)
    {
        std::uint64_t h;
        std::memcpy (&h, stored.data() + chunk * 2, sizeof h);
        const size_t begin = chunk * now.chunkSamples, end = std::min (out.size(), begin + now.chunkSamples);
        if (h == now.hashes[chunk] && ! haveFull)
            continue;
        differingChunks += h != now.hashes[chunk] ? 1u : 0u;

        for (size_t i = begin; i < end; ++i)
        {
            const size_t frame = i / 2;
            if (haveFull)
                cmp.add (out[i], full[i], i);
            else if (frame % subsampling == 0)
                cmp.add (out[i], storedFrames[(frame / subsampling) * 2 + i % 2], i);
        }
    }

    EXPECT_LE (cmp.worst, (double) c.tolerance) << c.name << ": worst difference at frame " << cmp.worstAt / 2
                                                << ", channel " << cmp.worstAt % 2;
    std::printf ("  %-26s %zu of %zu tenths not bit-identical; max |difference| %.3g over %zu %s samples\n", c.name,
                 differingChunks, now.hashes.size(), cmp.worst, cmp.compared, haveFull ? "(every sample)" : "stored");
}

INSTANTIATE_TEST_SUITE_P (Cases, GoldenRender, ::testing::ValuesIn (goldenCases()),
                          [] (const auto& test) { return std::string (test.param.name); });

} // namespace
