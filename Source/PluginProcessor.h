#pragma once

#include <array>
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

#include "Parameters.h"
#include "Preferences.h"
#include "PresetLibrary.h"
#include "StateFormat.h"
#include "SignalChain.h"
#include "hlvnlib/CCMapper.h"

class VorlaneAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int channelCount = SignalChain::channelCount;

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
    double getTailLengthSeconds() const override { return chain.getTailLengthSeconds(); }

    /** The host's bypass switch (the VST3 bypass parameter, the LV2 enabled
        port). Not one of the 21 parameters: it is not in presets or the state
        document. While bypassed the output is the input delayed by the
        reported latency; switching crosses over in bypassFadeSeconds. */
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter.get(); }
    static constexpr double bypassFadeSeconds = SignalChain::bypassFadeSeconds;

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
    static constexpr int sameAsPlayback = SignalChain::sameAsPlayback;
    void setPlaybackQuality (int factor);
    void setRenderQuality (int factorOrSameAsPlayback);
    int getPlaybackQuality() const noexcept { return chain.getPlaybackQuality(); }
    int getRenderQuality() const noexcept { return chain.getRenderQuality(); }
    /** The factor in use: the render setting while the host renders offline
        (unless it is sameAsPlayback), else the playback one. */
    int getEffectiveQuality() const noexcept { return chain.getEffectiveQuality(); }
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

    float getInputLevel() const noexcept { return chain.getInputLevel(); }
    float getOutputLevel() const noexcept { return chain.getOutputLevel(); }

    /** The signal chain, for what tests and the benchmark look at or switch
        (the skip of silent blocks, the block settings, the ramps). */
    SignalChain& getSignalChain() noexcept { return chain; }
    const SignalChain& getSignalChain() const noexcept { return chain; }

    /** The skip of silent blocks (on by default), switchable so that tests
        and the benchmark can compare it with the whole chain; and how many
        slices it has skipped. */
    void setSkipsSilence (bool shouldSkip) noexcept { chain.setSkipsSilence (shouldSkip); }
    int getSkippedSlices() const noexcept { return chain.getSkippedSlices(); }

    const BlockSettings& getBlockSettings() const noexcept { return chain.getBlockSettings(); }
    const ParameterRamps& getRamps() const noexcept { return chain.getRamps(); }
    float getMsPerBar() const noexcept { return chain.getMsPerBar(); }
    float getBpm() const noexcept { return chain.getBpm(); }
    int getRampLength() const noexcept { return chain.getRampLength(); }
    const vorlane::DcBlocker& getDcBlocker (int channel) const noexcept { return chain.getDcBlocker (channel); }

    //==============================================================================
    // Ranges and constants.
    const vorlane::ParameterRanges ranges;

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

    /** Reports the chain's latency to the host: that of the slower of the two
        quality settings, whichever is in use, so it holds when the host renders. */
    void updateLatency();

public:
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    juce::String currentPresetName { "INIT" };

    // Program change hand-over to an open editor.
    std::atomic<bool> programChangePending { false };
    std::atomic<int> pendingProgram { -1 };
    juce::StringArray programFiles;

    bool animationsEnabled = true;

private:
    hlvnlib::CCMapper ccMapper { "Vorlane" };

public:
    const std::array<juce::String, vorlane::numParameters>& parameterIDs;
    std::array<std::atomic<float>*, vorlane::numParameters> rawParameters {};

private:
    // The VST3 client publishes a parameter under a hash of its ID; this ID
    // hashes to 'byps', the ID the client's own bypass parameter had, so
    // projects that automated the host's bypass keep their automation.
    std::unique_ptr<juce::AudioParameterBool> bypassParameter {
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass_xhbfkwj", 1 }, "Bypass", false)
    };
    SignalChain chain { ranges, rawParameters, *bypassParameter };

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
