#pragma once

#include <array>
#include <atomic>
#include <juce_audio_processors/juce_audio_processors.h>

#include "HostPresetName.h"
#include "Parameters.h"
#include "Preferences.h"
#include "PresetManager.h"
#include "ProgramChangeLoader.h"
#include "SignalChain.h"
#include "StateDocument.h"
#include "hlvnlib/CCMapper.h"

namespace vorlane
{

class VorlaneAudioProcessor : public juce::AudioProcessor,
                              public HostPresetName
{
public:
    static constexpr int channelCount = SignalChain::channelCount;

    VorlaneAudioProcessor();
    ~VorlaneAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    /** A host's reset (audio thread): the chain starts clean, as after preparing. */
    void reset() override;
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
        port). Not one of the 21 parameters: it is not in presets; the host
        document keeps it beside the quality settings. While bypassed the output is the input delayed by the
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

    /** A preset the host loaded named itself: the name of the sound in use. */
    void hostLoadedPreset (const juce::String& name) override
    {
        if (name.isNotEmpty())
            presets.setCurrentPresetName (name);
    }

    //==============================================================================
    // Host document: save and restore (StateDocument).
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** setStateInformation, telling whether the document was taken: a refused
        one leaves everything as it was. */
    bool restoreState (const void* data, int sizeInBytes);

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
    // The preset library (PresetManager): the editor's preset bar and menus,
    // the start-up preset, the current preset's name.
    PresetManager& getPresets() noexcept { return presets; }
    const PresetManager& getPresets() const noexcept { return presets; }

    //==============================================================================
    // MIDI program change (ProgramChangeLoader): loaded in the block that
    // carries it, or, with an editor open, on the message thread with the
    // file's name shown as the preset name.
    ProgramChangeLoader& getProgramChanges() noexcept { return programChanges; }

    //==============================================================================
    // The editor's animations switch, kept in the preferences.
    bool areAnimationsEnabled() const noexcept { return animationsEnabled; }
    void setAnimationsEnabled (bool enabled);

    // The editor's precise-controls switch as the user set it, kept in the
    // preferences (the editor also turns them on while a screen reader runs).
    bool arePreciseControlsChosen() const noexcept { return preciseControlsChosen; }
    void setPreciseControlsChosen (bool enabled);

    //==============================================================================
    juce::AudioProcessorValueTreeState& getTreeState() noexcept { return parameters; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    hlvnlib::CCMapper& getCCMapper() noexcept { return ccMapper; }
    preferences::PreferencesFile* getPreferences() noexcept { return preferences.get(); }

    float getInputLevel() const noexcept { return chain.getInputLevel(); }
    float getOutputLevel() const noexcept { return chain.getOutputLevel(); }

    /** The signal chain, for what tests and the benchmark look at or switch
        (the skip of silent blocks, the block settings, the ramps, the levels shown). */
    SignalChain& getSignalChain() noexcept { return chain; }
    const SignalChain& getSignalChain() const noexcept { return chain; }


    //==============================================================================
    const ParameterRanges ranges;
    const std::array<juce::String, numParameters>& parameterIDs;
    /** The parameters' values in index order, as the audio thread reads them. */
    const SignalChain::RawParameters& getRawParameters() const noexcept { return rawParameters; }

private:
    void handleProgramChange (const juce::MidiBuffer& midi);
    /** Reports the chain's latency to the host: that of the slower of the two
        quality settings, whichever is in use, so it holds when the host renders. */
    void updateLatency();

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    hlvnlib::CCMapper ccMapper { "Vorlane" };
    SignalChain::RawParameters rawParameters {};

    // The VST3 client publishes a parameter under a hash of its ID; this ID
    // hashes to 'byps', the ID the client's own bypass parameter had, so
    // projects that automated the host's bypass keep their automation.
    std::unique_ptr<juce::AudioParameterBool> bypassParameter {
        std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass_xhbfkwj", 1 }, "Bypass", false)
    };
    SignalChain chain { ranges, rawParameters, *bypassParameter };

    StateDocument document { parameters, ccMapper };
    PresetManager presets { document };
    ProgramChangeLoader programChanges { document, presets };

    // The process's one preferences object, shared with every other instance.
    std::shared_ptr<preferences::PreferencesFile> preferences;
    bool animationsEnabled = true;
    bool preciseControlsChosen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorlaneAudioProcessor)
};

} // namespace vorlane
