#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/entry.h>
#include <clap/host.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace vorlane::host
{

/** A CLAP plug-in from a .clap file, hosted as JUCE hosts a VST3: an
    AudioPluginInstance whose parameters are the plug-in's CLAP parameters, so
    the renderer drives every format through one interface.

    - Parameters: ClapHostedParameter (a CLAP value's position in its range;
      the host ID is the CLAP id in decimal).
    - Values set outside processBlock reach the plug-in at once through the
      params extension's flush; set during a block, with the next one.
    - State: the plug-in's CLAP state stream, byte for byte.
    - prepareToPlay activates and starts processing; setNonRealtime goes
      through the render extension. Main-thread calls belong on JUCE's message
      thread, where the plug-in's callback and timer requests are run. */
class ClapPluginInstance final : public juce::AudioPluginInstance
{
public:
    /** Opens the module (once per process), creates and initialises the first
        plug-in of its factory. Null with a message on failure. */
    static std::unique_ptr<ClapPluginInstance> load (const juce::File& clapFile, juce::String& error);

    ~ClapPluginInstance() override;

    static constexpr const char* formatName = "CLAP";

    const juce::String getName() const override { return description.name; }
    void fillInPluginDescription (juce::PluginDescription& d) const override { d = description; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void reset() override;
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioPluginInstance::processBlock;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }

private:
    ClapPluginInstance (const clap_plugin_entry_t& entry, const juce::File& file);
    bool start (const clap_plugin_entry_t& entry, juce::String& error);
    const void* hostExtension (const char* id) const;
    void queue (clap_id id, double value);
    /** Hands values set outside a block to the plug-in (params flush). */
    void flushQueued();
    void readLatency();

    clap_host_t host {};
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const void* latencyExtension = nullptr;
    const void* tailExtension = nullptr;
    const void* renderExtension = nullptr;
    juce::PluginDescription description;
    juce::AudioProcessorParameter* bypass = nullptr;

    bool active = false, nonRealtime = false;
    std::atomic<bool> inBlock { false };
    std::mutex queueLock;
    std::vector<clap_event_param_value_t> queued, sending;
    std::vector<clap_event_midi_t> midiEvents;
    std::vector<const clap_event_header_t*> blockEvents;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ClapPluginInstance)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapPluginInstance)
};

} // namespace vorlane::host
