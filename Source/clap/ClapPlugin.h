#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/plugin.h>
#include <clap/process.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>

#include "ClapExtensions.h"
#include "ClapMessageLoop.h"
#include "ClapParameters.h"
#include "ClapPlayHead.h"

namespace vorlane
{
class VorlaneAudioProcessor;
}

namespace vorlane::clap
{

class ClapEditor;

/** One CLAP instance: the adapter between a CLAP host and
    VorlaneAudioProcessor, as JUCE's clients are for the VST3 and LV2.

    Threads: creation, init, activate, state, latency, render, gui and the
    message loop on the host's main thread (JUCE's message thread); process
    and flush (while active) on its audio thread, which neither allocates nor
    takes a lock here. */
class ClapPlugin : private juce::AudioProcessorListener
{
public:
    static const clap_plugin_descriptor_t descriptor;

    explicit ClapPlugin (const clap_host_t* host);
    ~ClapPlugin() override;

    const clap_plugin_t* getClapPlugin() const noexcept { return &plugin; }

private:
    static ClapPlugin& of (const clap_plugin_t* p) { return *static_cast<ClapPlugin*> (p->plugin_data); }

    // clap_plugin
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    void stopProcessing();
    void reset();
    clap_process_status process (const clap_process_t& p) noexcept;
    const void* getExtension (const char* id) const;
    void onMainThread();

    // Extensions.
    void flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);
    uint32_t latency() const;
    uint32_t tail() const noexcept;
    bool setRenderMode (clap_plugin_render_mode mode);

    /** Takes the events of one call: parameter values, MIDI (up to the room
        reserved for it). */
    void takeEvents (const clap_input_events_t* in, uint32_t frames) noexcept;
    void processSlices (float* const* channels, uint32_t frames) noexcept;

    bool isMainThread() const;
    bool isAudioThread() const;
    /** Tells the host a latency change: while active it must restart us. */
    void latencyChanged();

    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    friend struct ClapCallbacks;
    friend class ClapEditor;

    const clap_host_t* host;
    clap_plugin_t plugin;

    const clap_host_params_t* hostParams = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_tail_t* hostTail = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr;

    std::unique_ptr<juce::SharedResourcePointer<ClapMessageLoop>> messageLoop;
    std::unique_ptr<VorlaneAudioProcessor> processor;
    std::unique_ptr<ClapParameters> parameters;
    std::unique_ptr<ClapEditor> editor;
    ClapPlayHead playHead;

    juce::MidiBuffer midi, sliceMidi;
    static constexpr int midiBytesReserved = 8192;
    int midiBytesUsed = 0;

    bool active = false;
    bool activating = false;
    double sampleRate = 0.0;
    uint32_t maxFrames = 0;
    int reportedLatency = 0;
    std::atomic<uint32_t> reportedTail { 0 };
    std::atomic<bool> latencyPending { false }, dirtyPending { false };

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};

} // namespace vorlane::clap
