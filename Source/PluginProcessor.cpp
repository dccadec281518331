#include "PluginProcessor.h"

#include "FactoryPresets.h"
#include "PluginEditor.h"
#include "StateAccess.h"

namespace vorlane
{

VorlaneAudioProcessor::VorlaneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterIDs (parameterIdList()),
      parameters (*this, &undoManager)
{
    PresetManager::createFolders();

    addParameters (parameters, ranges);
    parameters.state = juce::ValueTree ("Vorlane");
    ccMapper.setTargets (juce::StringArray (parameterIDs.data(), (int) parameterIDs.size()));

    for (size_t i = 0; i < rawParameters.size(); ++i)
    {
        rawParameters[i] = parameters.getRawParameterValue (parameterIDs[i]);
        jassert (rawParameters[i] != nullptr);
    }

    programChanges.scanFolder();
    preferences = preferences::shared();
    animationsEnabled = preferences::readAnimationsEnabled (preferences.get());
    preciseControlsChosen = preferences::readPreciseControls (preferences.get());
    PresetManager::installFactoryBank (preferences.get());

    // An LV2 host starts every port at the bundle's defaults, which are the embedded
    // start-up preset's values (the manifest is written from such an instance), and
    // those win over whatever the instance loaded: so an LV2 instance starts there, under
    // its name, whatever the user's folder holds (a default of the user's own, a changed
    // or deleted start-up preset).
    if (wrapperType == wrapperType_LV2)
        presets.loadEmbeddedFactoryPreset (factory::startupPresetName);
    else
        presets.loadStartupPreset (factory::startupPresetName);
}

VorlaneAudioProcessor::~VorlaneAudioProcessor()
{
    if (preferences != nullptr)
        preferences->saveIfNeeded();
}

//==============================================================================
bool VorlaneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in.isDisabled() || out.isDisabled())
        return false;

    // With both conditions only stereo in and stereo out remains; mono to stereo, for example, is
    // refused.
    return out == juce::AudioChannelSet::stereo() && in == out;
}

//==============================================================================
void VorlaneAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // Also reports a switch of render mode that setNonRealtime received off the message thread and
    // left unreported.
    updateLatency();
    chain.prepare (newSampleRate, maximumExpectedSamplesPerBlock);
}

void VorlaneAudioProcessor::reset()
{
    chain.reset();
}

void VorlaneAudioProcessor::setPlaybackQuality (int factor)
{
    // The latency is looked at again only when the chain answers true.
    if (chain.setPlaybackQuality (factor))
        updateLatency();
}

void VorlaneAudioProcessor::setRenderQuality (int factor)
{
    if (chain.setRenderQuality (factor))
        updateLatency();
}

void VorlaneAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    AudioProcessor::setNonRealtime (isNonRealtime);
    chain.setNonRealtime (isNonRealtime);

    // Hosts announce offline rendering while processing is stopped (and then
    // prepare, which reports the latency too); the VST3 wrapper repeats the
    // mode with every block, on the audio thread, where the host is not told.
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateLatency();
}

void VorlaneAudioProcessor::updateLatency()
{
    const int latency = chain.reportedLatency();
    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void VorlaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int numInputs = getTotalNumInputChannels();
    const int n = buffer.getNumSamples();

    // Channels beyond the inputs may hold leftover data and would otherwise be heard. With stereo
    // on both sides there are none.
    for (int c = numInputs; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, n);

    // Stays at 120 when the host gives no play head, position or tempo, or a tempo that is not
    // finite, so no NaN or infinity reaches the chain.
    float tempo = 120.0f;
    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            if (const auto hostBpm = position->getBpm())
                if (std::isfinite (*hostBpm))
                    tempo = static_cast<float> (*hostBpm);

    // The order matters: with no editor open the program is loaded at this point, so controllers
    // in the same block act on top of the new preset, and the chain then plays the result.
    handleProgramChange (midi);
    ccMapper.processMidi (midi, parameters);

    chain.process (buffer, numInputs, tempo);
}

//==============================================================================
void VorlaneAudioProcessor::handleProgramChange (const juce::MidiBuffer& midi)
{
    const int program = ProgramChangeLoader::findProgram (midi);
    if (program < 0)
        return;

    // With an editor open the load waits for the message thread, where the
    // editor shows the program's name.
    if (getActiveEditor() != nullptr)
    {
        programChanges.queue (program);
        return;
    }

    // No editor: the program is loaded here and now, so that this very block
    // plays it (offline renders rely on that).
    suspendProcessing (true);
    programChanges.loadNow (program);
    // Has to follow the load on every path, since a processor left suspended would stay silent.
    suspendProcessing (false);
}

//==============================================================================
void VorlaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const StateAccess access (document.getLock());
    document.write (destData, { presets.getCurrentPresetName(), getPlaybackQuality(), getRenderQuality(),
                                bypassParameter->get(), chain.getRandomSeed() });
}

void VorlaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The host's callback has no way to report failure, so the result is dropped here; other
    // callers can use restoreState directly.
    restoreState (data, sizeInBytes);
}

bool VorlaneAudioProcessor::restoreState (const void* data, int sizeInBytes)
{
    const StateAccess access (document.getLock());
    const auto restored = document.read (data, sizeInBytes);
    if (! restored.has_value())
        return false;

    if (restored->presetName.has_value())
        presets.setCurrentPresetName (*restored->presetName);

    if (restored->quality.has_value())
    {
        setPlaybackQuality (restored->quality->first);
        setRenderQuality (restored->quality->second);
    }

    if (restored->randomSeed.has_value())
        chain.setRandomSeed (*restored->randomSeed);

    if (restored->bypassed.has_value() && *restored->bypassed != bypassParameter->get())
        bypassParameter->setValueNotifyingHost (*restored->bypassed ? 1.0f : 0.0f);

    return true;
}

//==============================================================================
void VorlaneAudioProcessor::setAnimationsEnabled (bool enabled)
{
    animationsEnabled = enabled;
    preferences::storeAnimationsEnabled (preferences.get(), enabled);
}

void VorlaneAudioProcessor::setPreciseControlsChosen (bool enabled)
{
    preciseControlsChosen = enabled;
    preferences::storePreciseControls (preferences.get(), enabled);

    // Written at once: instances created from now on read it from the file.
    if (preferences != nullptr)
        preferences->saveIfNeeded();
}

//==============================================================================
juce::AudioProcessorEditor* VorlaneAudioProcessor::createEditor()
{
    // The caller takes ownership of the editor.
    return new VorlaneAudioProcessorEditor (*this);
}

} // namespace vorlane

//==============================================================================
// The plug-in clients' factory: JUCE looks for it in the global namespace.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new vorlane::VorlaneAudioProcessor();
}
