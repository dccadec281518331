#pragma once

#include <array>
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"
#include "Preferences.h"
#include "PresetLibrary.h"
#include "StateFormat.h"
#include "dsp/AlignmentDelay.h"
#include "dsp/DcBlocker.h"
#include "dsp/OutputMix.h"
#include "dsp/Distortion.h"
#include "dsp/LinearRamp.h"
#include "dsp/Lfo.h"
#include "dsp/MultimodeFilter.h"
#include "hlvnlib/CCMapper.h"

/** Values that hold for a whole block, refreshed at the start of each block. */
struct BlockSettings
{
    float resonance = 0.0f;
    float modDepth = 0.0f;
    float lfoRate = 1.0f;
    float lfoHighRate = 60.0f;
    bool lfoHighRateMode = false;
    int lfoWave = 0;
    bool lfoSync = false;
    int lfoSyncedRate = 5;
    bool filterActive = true;
    float feedback = 0.0f;
    bool distortionActive = true;
    bool filterPost = false;
};

/** The nine smoothed controls. */
struct ParameterRamps
{
    enum Index { cutoff, lpfGain, hpfGain, bpfGain, notchGain, drive, shape, outGain, dryWet, count };

    std::array<vorlane::LinearRamp, count> ramps { vorlane::LinearRamp (11000.0f), vorlane::LinearRamp (1.0f),
                                                   vorlane::LinearRamp (0.0f),     vorlane::LinearRamp (0.0f),
                                                   vorlane::LinearRamp (0.0f),     vorlane::LinearRamp (0.0f),
                                                   vorlane::LinearRamp (0.5f),     vorlane::LinearRamp (1.0f),
                                                   vorlane::LinearRamp (1.0f) };

    vorlane::LinearRamp& operator[] (Index i) noexcept { return ramps[(size_t) i]; }
    const vorlane::LinearRamp& operator[] (Index i) const noexcept { return ramps[(size_t) i]; }
};

class VorlaneAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int channelCount = 2;

    VorlaneAudioProcessor();
    ~VorlaneAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Vorlane"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    /** What the current settings can ring after the input stops (infinite
        where the chain sustains itself). Lock-free, from any thread. */
    double getTailLengthSeconds() const override;

    /** The host's bypass switch (the VST3 bypass parameter, the LV2 enabled
        port). Not one of the 21 parameters: it is not in presets or the state
        document. While bypassed the output is the input delayed by the
        reported latency; switching crosses over in bypassFadeSeconds. */
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter.get(); }
    static constexpr double bypassFadeSeconds = 0.015;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // One program, named because hosts and format validators expect a name;
    // presets are the preset library's, not the host's program list.
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    //==============================================================================
    // Host document: save and restore.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void convertLegacySyncedRate();

    //==============================================================================
    // Oversampling of the distortion ("QUALITY"): one factor for real-time
    // playback and one for offline rendering (or the playback one). Part of
    // the instance's state, not parameters, not in presets. Any thread but
    // the audio thread; the audio thread crosses over to a new factor.
    static constexpr int sameAsPlayback = 0;
    void setPlaybackQuality (int factor);
    void setRenderQuality (int factorOrSameAsPlayback);
    int getPlaybackQuality() const noexcept { return playbackQuality.load(); }
    int getRenderQuality() const noexcept { return renderQuality.load(); }
    /** The factor in use: the render setting while the host renders offline
        (unless it is sameAsPlayback), else the playback one. */
    int getEffectiveQuality() const noexcept;
    void setNonRealtime (bool isNonRealtime) noexcept override;

    //==============================================================================
    // Preset library.
    void loadStartupPreset (const juce::String& fallbackName);
    void loadPresetByIndex (const juce::StringArray& names, int index);
    void selectPreviousPreset();
    void selectNextPreset();
    void saveCurrentStateAsDefault();
    /** Saves the current parameter state as a preset file (the preset bar's save). */
    juce::Result saveCurrentStateAsPreset (const juce::File& file);
    void revealPresetsFolder();
    juce::String getCurrentPresetName() const;
    void setCurrentPresetName (const juce::String& name);

    //==============================================================================
    // Program change: the audio-thread pass and the editor's poll.
    void handleProgramChange (const juce::MidiBuffer& midi);
    void pollPendingProgramChange();
    static juce::File getProgramFile (const juce::StringArray& programList, int program);

    //==============================================================================
    juce::AudioProcessorValueTreeState& getTreeState() noexcept { return parameters; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    hlvnlib::CCMapper& getCCMapper() noexcept { return ccMapper; }
    vorlane::preferences::PreferencesFile* getPreferences() noexcept { return preferences.get(); }

    float getInputLevel() const noexcept { return inputLevel.load(); }
    float getOutputLevel() const noexcept { return outputLevel.load(); }

    /** The skip of silent blocks (on by default), switchable so that tests
        and the benchmark can compare it with the whole chain; and how many
        slices it has skipped. */
    void setSkipsSilence (bool shouldSkip) noexcept { skipsSilence = shouldSkip; }
    int getSkippedSlices() const noexcept { return skippedSlices; }

    const BlockSettings& getBlockSettings() const noexcept { return settings; }
    const ParameterRamps& getRamps() const noexcept { return ramps; }
    float getMsPerBar() const noexcept { return msPerBar; }
    float getBpm() const noexcept { return bpm; }
    int getRampLength() const noexcept { return rampLength; }
    const vorlane::DcBlocker& getDcBlocker (int channel) const noexcept { return dcBlockers[(size_t) channel]; }

    //==============================================================================
    // Ranges and constants.
    const vorlane::ParameterRanges ranges;
    const juce::NormalisableRange<float>& driveGainRange = ranges.driveGainRange;
    const juce::NormalisableRange<float>& percentRange = ranges.percentRange;
    const juce::NormalisableRange<float>& cutoffRange = ranges.cutoffRange;
    static constexpr float bandSaturationGain = vorlane::MultimodeFilter::bandSaturationGain;
    static constexpr float cutoffCeiling = vorlane::MultimodeFilter::cutoffCeiling;

    // Names used in the state document and the preferences.
    const juce::Identifier extendedSyncProperty { vorlane::stateFormat::extendedSyncProperty };
    const juce::Identifier presetNameProperty { "Preset_Name" };
    const juce::Identifier animationsProperty { "Animations_Enabled" };
    const juce::Identifier playbackQualityProperty { "Quality_Playback" };
    const juce::Identifier renderQualityProperty { "Quality_Render" };
    const juce::Identifier soundOnlyProperty { "Sound_Only" };

private:
    // Construction steps that set up the user's files.
    void createPresetFolders();
    void buildProgramList();
    void selectAdjacentPreset (int step);
    void openPreferences();

    // State-tree access from any thread; see StateDocument.cpp.
    class StateAccess;
    bool loadDocumentFile (const juce::File& file);
    bool prepareDocument (juce::ValueTree& document);
    void applyDocumentValues (const juce::ValueTree& document);
    void loadProgramOnAudioThread (const juce::File& file);
    void commitPendingProgramState();
    void discardPendingProgramState();

    void readBlockSettings() noexcept;
    void updateLatency();
    /** Latency reported to the host: that of the slower of the two quality
        settings, whichever is in use, so it holds when the host renders. */
    int reportedLatency() const noexcept;
    void applyBypass (float* left, float* right, int channels, int n) noexcept;
    void advanceBypass (int n) noexcept;
    /** True when every state the chain would run through holds only +0. */
    bool isAtRest (int channels) const noexcept;
    static bool isSilent (const juce::AudioBuffer<float>& buffer, int start, int n, int channels) noexcept;
    void processSlice (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept;
    float readParameter (int index) const noexcept;

    double sampleRate = 44100.0;
    double inverseSampleRate = 1.0 / 44100.0;
    const float rampSeconds = 0.1f;
    int rampLength = 4410;
    float bpm = 120.0f;
    float msPerBar = 2000.0f;

public:
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    juce::String currentPresetName { "INIT" };

    std::atomic<float> inputLevel { 0.0f };
    std::atomic<float> outputLevel { 0.0f };

    // Program change hand-over to an open editor.
    std::atomic<bool> programChangePending { false };
    std::atomic<int> pendingProgram { -1 };
    juce::StringArray programFiles;

    bool animationsEnabled = true;

private:
    BlockSettings settings;
    ParameterRamps ramps;
    vorlane::Lfo lfo;
    hlvnlib::CCMapper ccMapper { "Vorlane" };

public:
    const std::array<juce::String, vorlane::numParameters>& parameterIDs;
    std::array<std::atomic<float>*, vorlane::numParameters> rawParameters {};

private:
    vorlane::MultimodeFilter filter;
    vorlane::Distortion distortion;
    std::atomic<int> playbackQuality { vorlane::oversampling::defaultFactor };
    std::atomic<int> renderQuality { sameAsPlayback };
    vorlane::oversampling::FactorFade qualityFade;
    std::array<vorlane::AlignmentDelay, channelCount> dryDelays, bypassDelays;
    // The whole output delayed by what the factor in use lacks of the
    // reported latency; the fade's from/to are those pads in samples.
    std::array<vorlane::AlignmentDelay, channelCount> latencyPads;
    vorlane::oversampling::FactorFade padFade { 0, 0, 0 };

    // For the tail, from any thread: the rate and where the smoothed cutoff
    // and drive have been in the last block.
    std::atomic<double> tailSampleRate { 44100.0 };
    std::atomic<float> lowestCutoff { 11000.0f }, highestDrive { 0.0f };

    // Bypass crossfade: 0 processed .. bypassFadeLength bypassed.
    std::unique_ptr<juce::AudioParameterBool> bypassParameter;
    int bypassPosition = 0;
    int bypassFadeLength = 662;

    bool skipsSilence = true;
    int skippedSlices = 0;
    std::array<vorlane::DcBlocker, channelCount> dcBlockers;
    std::vector<float> modulationBuffer;
    std::array<std::vector<float>, channelCount> silentChannels; // stand-ins for missing channels
    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> betweenStages; // the signal between filter and distortion
    int maxBlockSize = 512;

    std::unique_ptr<vorlane::preferences::PreferencesFile> preferences;

    // Guards the state tree and the current preset name between the message
    // thread and a host's state calls (taken after the message manager lock).
    juce::CriticalSection stateLock;

    // A program's document loaded on the audio thread, waiting to become the
    // state tree on the message thread (its values already apply).
    juce::SpinLock pendingStateLock;
    juce::ValueTree pendingProgramState;
    struct StateCommitter : juce::AsyncUpdater
    {
        explicit StateCommitter (VorlaneAudioProcessor& p) : processor (p) {}
        void handleAsyncUpdate() override { processor.commitPendingProgramState(); }
        VorlaneAudioProcessor& processor;
    };
    StateCommitter stateCommitter { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlaneAudioProcessor)
};
