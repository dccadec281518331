/*
 * Turns the parameters' raw atomics into block settings and ramp targets. read() takes a snapshot
 * of them, and only when it differs from the last one does settingsFrom() replace non-finite
 * values and convert the rest. The constructor runs the same conversion on the defaults. read()
 * changes the snapshot, the gain cache and the results without a lock, so it belongs to one
 * thread; current() touches only the atomics and the table.
 */
#include "ParameterReader.h"

#include <cstring>

namespace vorlane
{

ParameterReader::ParameterReader (const juce::NormalisableRange<float>& percent, const RawParameters& parameters)
    : percentRange (percent), rawParameters (parameters)
{
    // Needs no atomic, so the pointers may still be unset here, but percentRange must already be
    // constructed. Both are held as references and must outlive the reader.
    settingsFrom (defaultValues());
}

ParameterReader::RawValues ParameterReader::defaultValues() noexcept
{
    RawValues values {};
    for (const auto& spec : parametersInHostOrder())
        values[(size_t) spec.index] = spec.defaultValue;
    return values;
}

float ParameterReader::current (int index) const noexcept
{
    return usableValue (index, rawParameters[(size_t) index]->load (std::memory_order_relaxed));
}

float ParameterReader::usableValue (int index, float v) noexcept
{
    // A non-finite value from a misbehaving host falls back to the default.
    if (std::isfinite (v))
        return v;

    for (const auto& spec : parametersInHostOrder())
        if (spec.index == index)
            return spec.defaultValue;

    return 0.0f;
}

void ParameterReader::read() noexcept
{
    RawValues raw;
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = rawParameters[i]->load (std::memory_order_relaxed);

    // Compared as bits: a NaN that stays put counts as unchanged, where != would redo the work on
    // each read. haveRead covers a first read of all zeros, which would match the initial lastRaw
    // and leave the defaults standing.
    if (! haveRead || std::memcmp (raw.data(), lastRaw.data(), sizeof raw) != 0)
    {
        lastRaw = raw;
        haveRead = true;
        settingsFrom (raw);
    }
}

void ParameterReader::settingsFrom (const RawValues& raw) noexcept
{
    using R = ParameterRamps;
    auto& settings = blockSettings;
    const auto value = [&raw] (int index) { return usableValue (index, raw[(size_t) index]); };
    const auto percent = [this, &value] (int index) { return percentRange.convertTo0to1 (value (index)); };

    // The decibel law only for a level that moved since it was last read.
    const auto gain = [this, &value] (int index)
    {
        auto& cached = gainCache[(size_t) index];
        const float dB = value (index);
        // usableValue() never hands over a NaN, so the NaN in a fresh entry differs from the first
        // level and forces the conversion.
        if (std::memcmp (&dB, &cached.dB, sizeof dB) != 0)
            cached = { dB, decibelsToGain (dB) };
        return cached.gain;
    };

    // Filter and LFO.
    targets[R::cutoff] = value (filterCutoff);
    settings.resonance = percent (filterResonance);
    const float depth = percent (filterCutoffModDepth);
    // Squaring gives the low end finer steps: a depth of 0.5 becomes 0.25.
    settings.modDepth = depth * depth;
    settings.lfoRate = value (lfoRate);
    settings.lfoHighRate = value (lfoHighRate);
    settings.lfoHighRateMode = value (lfoHighRateMode) > 0.5f;
    settings.lfoWave = juce::roundToInt (value (lfoWave));
    settings.lfoSync = value (lfoSync) > 0.5f;
    settings.lfoSyncedRate = juce::roundToInt (value (lfoSyncedRate));
    settings.filterActive = value (filterActive) > 0.5f;
    targets[R::lpfGain] = gain (lpfGain);
    targets[R::hpfGain] = gain (hpfGain);
    targets[R::bpfGain] = gain (bpfGain);
    targets[R::notchGain] = gain (notchGain);

    // Distortion and output.
    targets[R::drive] = percent (drive);
    targets[R::shape] = percent (shape);
    settings.feedback = percent (feedback);
    settings.distortionActive = value (distortionActive) > 0.5f;
    settings.filterPost = value (filterPost) > 0.5f;
    targets[R::outGain] = gain (outGain);
    targets[R::dryWet] = percent (dryWet);
}

} // namespace vorlane
