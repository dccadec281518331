#pragma once

namespace vorlane
{

/** Integrator states of one channel of the state-variable filter. */
struct SvfState
{
    float s1 = 0.0f;
    float s2 = 0.0f;
};

/** Everything one call of the filter reads besides the samples. */
struct FilterInputs
{
    float resonance = 0.0f;      // 0..1, already scaled for the sample rate
    float modDepth = 0.0f;       // 0..1, already squared
    double inverseSampleRate = 1.0 / 44100.0;
    const float* cutoff = nullptr;
    const float* lpfGain = nullptr;
    const float* hpfGain = nullptr;
    const float* bpfGain = nullptr;
    const float* notchGain = nullptr;
    float* modulation = nullptr; // LFO output in, modulated cutoff (Hz) out
};

/** Resonant trapezoidal state-variable filter with four summed outputs and a
    saturating band-pass path. One instance serves both channels: channel 0
    turns the LFO block into the modulated cutoff, channel 1 reuses it. */
class MultimodeFilter
{
public:
    static constexpr int maxChannels = 2;
    static constexpr float bandSaturationGain = 1.018f;
    static constexpr float cutoffCeiling = 11000.0f;

    /** Integrator magnitude (80 dB above full scale) beyond which the states
        are taken as corrupt and cleared at the end of the call. */
    static constexpr float runawayLevel = 1.0e4f;

    /** Clears both channels' integrators. */
    void reset() noexcept;

    void process (float* samples, int n, int channel, const FilterInputs& in) noexcept;

    SvfState& state (int channel) noexcept { return states[channel]; }
    const SvfState& state (int channel) const noexcept { return states[channel]; }

    /** Resonance (0..1) to the damping R used by the integrators. */
    static float dampingFor (float resonance) noexcept;

private:
    SvfState states[maxChannels];
};

} // namespace vorlane
