// The reference input the factory bank is judged with, and the measures taken
// from each render: a band spectrogram, a distance between two of them, peaks
// and the level of the tail after the input stops.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

namespace vorlane::bank
{

inline constexpr double sampleRate = 48000.0;
inline constexpr double tempo = 120.0;          // the plug-in's tempo without a play head
inline constexpr double playSeconds = 2.0;      // one bar of the loop
inline constexpr double tailSeconds = 0.5;      // silence after it
inline constexpr float referencePeak = 0.25118864f; // -12 dBFS

/** One bar at 120 BPM: kick on every beat, snare on two and four, off-beat
    hats, over a sustained A minor chord of saws; peaks at exactly -12 dBFS, then
    half a second of silence. Deterministic. */
inline juce::AudioBuffer<float> makeReferenceInput()
{
    const int played = (int) (playSeconds * sampleRate);
    const int total = played + (int) (tailSeconds * sampleRate);
    juce::AudioBuffer<float> buffer (2, total);
    buffer.clear();

    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    const double beat = 60.0 / tempo;
    juce::Random noise (0x1234);
    const double chord[] = { 110.0, 220.0, 261.63, 329.63 };
    double chordPhase[2][4] = {};
    double kickPhase = 0.0;
    float hatState = 0.0f;

    for (int i = 0; i < played; ++i)
    {
        const double t = i / sampleRate;
        const int beatIndex = (int) (t / beat);
        const double inBeat = t - beatIndex * beat;
        const double inHalf = std::fmod (t + beat / 2.0, beat);

        // Kick: a falling sine.
        const double kickFreq = 45.0 + 110.0 * std::exp (-inBeat * 30.0);
        kickPhase += kickFreq / sampleRate;
        const double kick = std::sin (twoPi * kickPhase) * std::exp (-inBeat * 9.0);

        // Snare on two and four: noise and a body tone.
        const float white = noise.nextFloat() * 2.0f - 1.0f;
        const double snare = (beatIndex % 2 == 1)
                                 ? (0.6 * white + 0.4 * std::sin (twoPi * 185.0 * inBeat)) * std::exp (-inBeat * 18.0)
                                 : 0.0;

        // Hats: differentiated noise, short.
        const float bright = white - hatState;
        hatState = white;
        const double hat = inHalf < beat * 0.5 ? 0.35 * bright * std::exp (-inHalf * 70.0) : 0.0;

        // Chord: slightly detuned saws between the channels, with a soft attack.
        const double swell = 1.0 - std::exp (-t * 12.0);
        for (int c = 0; c < 2; ++c)
        {
            double pad = 0.0;
            for (int k = 0; k < 4; ++k)
            {
                chordPhase[c][k] += chord[k] * (c == 0 ? 1.0 : 1.003) / sampleRate;
                chordPhase[c][k] -= std::floor (chordPhase[c][k]);
                pad += 2.0 * chordPhase[c][k] - 1.0;
            }

            const double pan = c == 0 ? 0.8 : 1.2;
            buffer.setSample (c, i, (float) (kick + 0.7 * snare + hat * pan + 0.12 * swell * pad));
        }
    }

    buffer.applyGain (referencePeak / buffer.getMagnitude (0, played));
    return buffer;
}

/** Magnitude spectrogram in bands: frames of 2048 samples every 1024, mono sum,
    40 logarithmic bands from 40 Hz to 16 kHz, in dB (full-scale sine = 0 dB,
    floor -100 dB). cells[frame][band]. */
struct Spectrogram
{
    static constexpr int fftOrder = 11, fftSize = 1 << fftOrder, hop = fftSize / 2, bands = 40;
    static constexpr double lowest = 40.0, highest = 16000.0, floorDb = -100.0;

    std::vector<std::array<float, bands>> cells;

    static Spectrogram of (const juce::AudioBuffer<float>& audio, int startSample, int numSamples)
    {
        Spectrogram s;
        juce::dsp::FFT fft (fftOrder);
        juce::dsp::WindowingFunction<float> window (fftSize, juce::dsp::WindowingFunction<float>::hann, false);
        std::vector<float> frame (2 * fftSize);

        std::array<int, bands + 1> edges {};
        for (int b = 0; b <= bands; ++b)
        {
            const double f = lowest * std::pow (highest / lowest, (double) b / bands);
            edges[(size_t) b] = juce::jmax (1, (int) std::round (f * fftSize / sampleRate));
        }

        // A full-scale sine gives a peak bin of about fftSize / 4 with a Hann window.
        const double reference = (double) fftSize / 4.0;

        for (int start = startSample; start + fftSize <= startSample + numSamples; start += hop)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            for (int i = 0; i < fftSize; ++i)
                for (int c = 0; c < audio.getNumChannels(); ++c)
                    frame[(size_t) i] += audio.getSample (c, start + i) / (float) audio.getNumChannels();

            window.multiplyWithWindowingTable (frame.data(), fftSize);
            fft.performFrequencyOnlyForwardTransform (frame.data());

            std::array<float, bands> row {};
            for (int b = 0; b < bands; ++b)
            {
                double energy = 0.0;
                const int to = juce::jmax (edges[(size_t) b] + 1, edges[(size_t) b + 1]);
                for (int k = edges[(size_t) b]; k < to; ++k)
                    energy += (double) frame[(size_t) k] * frame[(size_t) k];

                const double level = std::sqrt (energy) / reference;
                row[(size_t) b] = (float) juce::jmax (floorDb, 20.0 * std::log10 (level + 1e-12));
            }
            s.cells.push_back (row);
        }

        return s;
    }

    /** Mean level over every cell, in dB. */
    double meanDb() const
    {
        double sum = 0.0;
        for (const auto& row : cells)
            for (auto v : row)
                sum += v;
        return cells.empty() ? floorDb : sum / (double) (cells.size() * bands);
    }

    /** How far two spectrograms sound apart: the mean absolute difference of
        their cells in dB after each is brought to the same mean level, so a
        mere change of volume does not count; cells more than 60 dB below the
        louder one's mean count as that floor. */
    static double distance (const Spectrogram& a, const Spectrogram& b)
    {
        const auto frames = juce::jmin (a.cells.size(), b.cells.size());
        const double ma = a.meanDb(), mb = b.meanDb();
        const double floor = -60.0;
        double sum = 0.0;

        for (size_t f = 0; f < frames; ++f)
            for (size_t k = 0; k < (size_t) bands; ++k)
            {
                const double x = juce::jmax (floor, a.cells[f][k] - ma);
                const double y = juce::jmax (floor, b.cells[f][k] - mb);
                sum += std::abs (x - y);
            }

        return frames == 0 ? 0.0 : sum / (double) (frames * (size_t) bands);
    }
};

/** What the bank test checks about one render of the reference input. */
struct RenderMeasures
{
    bool finite = true;
    float peak = 0.0f;          // over the whole render
    double playedRms = 0.0;     // while the input plays
    double earlyTailRms = 0.0;  // first 100 ms after the input stops
    double lateTailRms = 0.0;   // last 100 ms
    Spectrogram spectrogram;

    static RenderMeasures of (const juce::AudioBuffer<float>& out)
    {
        RenderMeasures m;
        const int played = (int) (playSeconds * sampleRate);
        const int window = (int) (0.1 * sampleRate);

        for (int c = 0; c < out.getNumChannels(); ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
            {
                const float v = out.getSample (c, i);
                m.finite = m.finite && std::isfinite (v);
                m.peak = juce::jmax (m.peak, std::abs (v));
            }

        if (! m.finite)
            return m;

        const auto rms = [&out] (int start, int n)
        {
            double sum = 0.0;
            for (int c = 0; c < out.getNumChannels(); ++c)
                sum += (double) out.getRMSLevel (c, start, n) * out.getRMSLevel (c, start, n);
            return std::sqrt (sum / out.getNumChannels());
        };

        m.playedRms = rms (0, played);
        m.earlyTailRms = rms (played, window);
        m.lateTailRms = rms (out.getNumSamples() - window, window);
        m.spectrogram = Spectrogram::of (out, 0, played);
        return m;
    }
};

inline double toDb (double gain) { return 20.0 * std::log10 (gain + 1e-12); }

} // namespace vorlane::bank
