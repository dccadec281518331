#pragma once

// What the parameter table (Parameters.cpp), the DSP units and the tools
// share about the parameters: the 21 IDs, as hosts, documents, presets and
// the renderer know them, and the two limits the sound is built around.
// Written here once; no JUCE, so the tools and the DSP units can use them.
namespace vorlane
{

/** The parameters' IDs, as hosts, documents and presets know them. */
namespace paramID
{
    inline constexpr const char* filterCutoff = "filter_cutoff";
    inline constexpr const char* filterResonance = "filter_resonance";
    inline constexpr const char* lpfGain = "lpf_gain";
    inline constexpr const char* hpfGain = "hpf_gain";
    inline constexpr const char* bpfGain = "bpf_gain";
    inline constexpr const char* notchGain = "notch_gain";
    inline constexpr const char* filterCutoffModDepth = "filter_cutoff_mod_depth";
    inline constexpr const char* lfoRate = "lfo_rate";
    inline constexpr const char* lfoHighRate = "lfo_high_rate";
    inline constexpr const char* lfoHighRateMode = "lfo_high_rate_mode";
    inline constexpr const char* lfoWave = "lfo_wave";
    inline constexpr const char* drive = "drive";
    inline constexpr const char* shape = "shape";
    inline constexpr const char* feedback = "feedback";
    inline constexpr const char* filterPost = "filter_post";
    inline constexpr const char* outGain = "out_gain";
    inline constexpr const char* dryWet = "dry_wet";
    inline constexpr const char* filterActive = "filter_active";
    inline constexpr const char* distortionActive = "distortion_active";
    inline constexpr const char* lfoSync = "lfo_sync";
    inline constexpr const char* lfoSyncedRate = "lfo_synced_rate";
}

/** The cutoff's top, which the LFO opens the filter towards. */
inline constexpr float cutoffMaximumHz = 11000.0f;

/** The decibel law's floor: a level at or below it is exactly silent. */
inline constexpr float gainFloorDb = -70.0f;

} // namespace vorlane
