/*
 * Runs one JUCE processor as a CLAP plug-in instance and passes what it reports back through the
 * host's extensions. init must come first, since it creates the processor, the parameters and the
 * hold on the message loop that the other methods use. In process, input events are sorted into
 * parameter values and MIDI, the values are applied, audio runs in slices of at most maxFrames,
 * and the plug-in's own changes go out. Latency changes from other threads and dirty-state notices
 * wait in pending flags until onMainThread.
 */
#include "ClapPlugin.h"

#include <cstring>
#include <optional>

#include <clap/plugin-features.h>

#include "ClapCallbacks.h"
#include "ClapEditor.h"
#include "ClapStateStreams.h"
#include "DocumentLimits.h"
#include "PluginProcessor.h"

namespace vorlane::clap
{

namespace
{
const char* const features[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FILTER,
                                 CLAP_PLUGIN_FEATURE_DISTORTION, CLAP_PLUGIN_FEATURE_STEREO, nullptr };
} // namespace

const clap_plugin_descriptor_t ClapPlugin::descriptor = {
    CLAP_VERSION_INIT,
    VORLANE_CLAP_ID,
    VORLANE_PRODUCT_NAME,
    VORLANE_COMPANY_NAME,
    VORLANE_COMPANY_WEBSITE,
    "",
    VORLANE_COMPANY_WEBSITE,
    VORLANE_VERSION,
    "Stereo filter and drive",
    const_cast<const char**> (features),
};

//==============================================================================
ClapPlugin::ClapPlugin (const clap_host_t* h) : host (h)
{
    // Only fills in the table: a host's extensions may not be asked for before init, and the
    // processor does not exist until then.
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = ClapCallbacks::init;
    plugin.destroy = ClapCallbacks::destroy;
    plugin.activate = ClapCallbacks::activate;
    plugin.deactivate = ClapCallbacks::deactivate;
    plugin.start_processing = ClapCallbacks::startProcessing;
    plugin.stop_processing = ClapCallbacks::stopProcessing;
    plugin.reset = ClapCallbacks::reset;
    plugin.process = ClapCallbacks::process;
    plugin.get_extension = ClapCallbacks::getExtension;
    plugin.on_main_thread = ClapCallbacks::onMainThread;
}

ClapPlugin::~ClapPlugin()
{
    // The order matters: the editor goes before the processor, ClapParameters unhooks its
    // listeners while the processor's parameters still exist, and the message loop is let go last,
    // as its last holder shuts JUCE down. The null tests cover an instance destroyed without init.
    editor.reset();

    if (processor != nullptr)
    {
        // A host may destroy an active instance.
        if (active)
            deactivate();
        parameters.reset();
        processor->removeListener (this);
        processor.reset();
    }

    if (messageLoop != nullptr)
    {
        (*messageLoop)->removeHost (host);
        messageLoop.reset();
    }
}

bool ClapPlugin::init()
{
    // An extension the host lacks stays null, so each use tests its pointer first.
    const auto extension = [this] (const char* id) { return host->get_extension != nullptr ? host->get_extension (host, id) : nullptr; };
    hostParams = static_cast<const clap_host_params_t*> (extension (CLAP_EXT_PARAMS));
    hostLatency = static_cast<const clap_host_latency_t*> (extension (CLAP_EXT_LATENCY));
    hostTail = static_cast<const clap_host_tail_t*> (extension (CLAP_EXT_TAIL));
    hostState = static_cast<const clap_host_state_t*> (extension (CLAP_EXT_STATE));
    threadCheck = static_cast<const clap_host_thread_check_t*> (extension (CLAP_EXT_THREAD_CHECK));

    // Comes before the processor, because the first holder of the loop initialises JUCE.
    messageLoop = std::make_unique<juce::SharedResourcePointer<ClapMessageLoop>>();
    (*messageLoop)->addHost (host);

    processor = std::make_unique<VorlaneAudioProcessor>();
    processor->setPlayHead (&playHead);
    // Gives the processor a rate before the first activate; tail falls back on it while sampleRate
    // is not positive.
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->addListener (this);

    parameters = std::make_unique<ClapParameters> (processor->getParameters(), *processor->getBypassParameter(),
                                                   [this]
                                                   {
                                                       if (hostParams != nullptr)
                                                           hostParams->request_flush (host);
                                                   });
    reportedLatency = processor->getLatencySamples();
    return true;
}

//==============================================================================
bool ClapPlugin::activate (double rate, uint32_t, uint32_t maximumFrames)
{
    // Written as a negation so that a NaN rate fails too. maximumFrames must fit an int for the
    // casts below, and 0 would keep processSlices from ever advancing.
    if (active || ! (rate > 0.0) || ! std::isfinite (rate) || maximumFrames == 0 || maximumFrames > (uint32_t) INT32_MAX)
        return false;

    // prepareToPlay may set a new latency and so call audioProcessorChanged; this flag silences
    // that, and the comparison below reports it once.
    activating = true;
    sampleRate = rate;
    maxFrames = maximumFrames;
    processor->setRateAndBufferSizeDetails (rate, (int) maximumFrames);
    processor->prepareToPlay (rate, (int) maximumFrames);
    // Reserved here so that adding events in process need not allocate. takeEvents keeps to the
    // same number of bytes, and a slice's events are a subset of the block's.
    midi.ensureSize ((size_t) midiBytesReserved);
    sliceMidi.ensureSize ((size_t) midiBytesReserved);
    activating = false;
    active = true;

    reportedTail = tail();
    const auto nowLatency = processor->getLatencySamples();
    if (nowLatency != reportedLatency)
    {
        reportedLatency = nowLatency;
        if (hostLatency != nullptr)
            hostLatency->changed (host);
    }
    return true;
}

void ClapPlugin::deactivate()
{
    if (! active)
        return;
    active = false;
    processor->releaseResources();
}

void ClapPlugin::stopProcessing()
{
    // As the VST3 wrapper: the chain starts clean when processing resumes.
    processor->reset();
}

void ClapPlugin::reset()
{
    processor->reset();
}

//==============================================================================
void ClapPlugin::takeEvents (const clap_input_events_t* in, uint32_t frames) noexcept
{
    midi.clear();
    midiBytesUsed = 0;

    if (in == nullptr)
        return;

    const auto n = in->size (in);
    for (uint32_t i = 0; i < n; ++i)
    {
        const auto* event = in->get (in, i);
        if (event == nullptr || parameters->takeHostEvent (*event))
            continue;

        if (event->space_id != CLAP_CORE_EVENT_SPACE_ID || event->type != CLAP_EVENT_MIDI
            || event->size < sizeof (clap_event_midi_t))
            continue;

        const auto& m = *reinterpret_cast<const clap_event_midi_t*> (event);
        if ((m.data[0] & 0x80) == 0 || m.data[0] >= 0xf0)
            continue; // channel messages only

        const int length = juce::MidiMessage::getMessageLengthFromFirstByte (m.data[0]);
        // A MidiBuffer stores each event as its time, its size and its bytes.
        const int bytes = length + (int) (sizeof (int32_t) + sizeof (uint16_t));
        // A note-on counts 3 + 6 = 9 bytes. A message that does not fit is dropped, yet the loop
        // goes on, as a shorter one may still fit.
        if (midiBytesUsed + bytes > midiBytesReserved)
            continue;

        midiBytesUsed += bytes;
        // Keeps the position inside the block: in 256 frames a time of 300 becomes 255. With 0
        // frames, frames - 1 would wrap round.
        const auto time = frames == 0 ? 0u : std::min (event->time, frames - 1);
        midi.addEvent (m.data, length, (int) time);
    }
}

void ClapPlugin::processSlices (float* const* channels, uint32_t frames) noexcept
{
    for (uint32_t start = 0; start < frames; start += maxFrames)
    {
        const auto length = std::min (maxFrames, frames - start);
        float* slice[2] = { channels[0] + start, channels[1] + start };
        juce::AudioBuffer<float> buffer (slice, 2, (int) length);

        auto* events = &midi;
        if (length != frames)
        {
            sliceMidi.clear();
            // processBlock counts from the start of its buffer. With maxFrames 512 and 1200 frames
            // the slices hold 512, 512 and 176, and an event at 600 goes to the second with
            // position 88.
            for (const auto m : midi)
                if (m.samplePosition >= (int) start && m.samplePosition < (int) (start + length))
                    sliceMidi.addEvent (m.data, m.numBytes, m.samplePosition - (int) start);
            events = &sliceMidi;
        }

        // process has already copied the input into these channels, so merely skipping
        // processBlock would let the dry input through.
        if (processor->isSuspended())
            buffer.clear();
        else
            processor->processBlock (buffer, *events);
    }
}

clap_process_status ClapPlugin::process (const clap_process_t& p) noexcept
{
    const ClapParameters::AudioThreadScope audioThread;

    if (! active)
        return CLAP_PROCESS_ERROR;

    const auto frames = p.frames_count;
    playHead.setTransport (p.transport);
    // Events come before audio: the last value taken for a parameter holds for the whole block,
    // whatever its time within it.
    takeEvents (p.in_events, frames);
    parameters->applyHostValues();

    const bool outputUsable = p.audio_outputs_count >= 1 && p.audio_outputs != nullptr
                              && p.audio_outputs[0].channel_count >= 2 && p.audio_outputs[0].data32 != nullptr
                              && p.audio_outputs[0].data32[0] != nullptr && p.audio_outputs[0].data32[1] != nullptr;
    // Host values have been applied by now and the plug-in's changes still go out, so a call with
    // 0 frames and no outputs works as a parameter exchange.
    if (! outputUsable)
    {
        if (p.out_events != nullptr)
            parameters->writeOutputEvents (*p.out_events);
        return frames == 0 ? CLAP_PROCESS_CONTINUE : CLAP_PROCESS_ERROR;
    }

    const auto& output = p.audio_outputs[0];
    float* out[2] = { output.data32[0], output.data32[1] };

    const bool inputUsable = p.audio_inputs_count >= 1 && p.audio_inputs != nullptr
                             && p.audio_inputs[0].data32 != nullptr;
    // processBlock works in place, so the input is brought into the output buffers first. A
    // missing input channel becomes silence, and a host that passes the same pointer for both
    // needs no copy.
    for (uint32_t c = 0; c < 2; ++c)
    {
        const float* in = inputUsable && c < p.audio_inputs[0].channel_count ? p.audio_inputs[0].data32[c] : nullptr;
        if (in == nullptr)
            juce::FloatVectorOperations::clear (out[c], (int) frames);
        else if (in != out[c])
            std::memmove (out[c], in, frames * sizeof (float));
    }
    for (uint32_t c = 2; c < output.channel_count; ++c)
        if (output.data32[c] != nullptr)
            juce::FloatVectorOperations::clear (output.data32[c], (int) frames);

    if (frames > 0)
        processSlices (out, frames);

    playHead.setTransport (nullptr);

    if (p.out_events != nullptr)
        parameters->writeOutputEvents (*p.out_events);

    // exchange stores the new tail and yields the old one, so the host is told once for each
    // change and not in every block.
    const auto nowTail = tail();
    if (reportedTail.exchange (nowTail) != nowTail && hostTail != nullptr)
        hostTail->changed (host);

    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::flush (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    // While active, flush runs on the audio thread; otherwise on the main thread.
    std::optional<ClapParameters::AudioThreadScope> audioThread;
    if (active)
        audioThread.emplace();

    if (in != nullptr)
    {
        const auto n = in->size (in);
        for (uint32_t i = 0; i < n; ++i)
            if (const auto* event = in->get (in, i))
                parameters->takeHostEvent (*event);
    }
    parameters->applyHostValues();

    if (out != nullptr)
        parameters->writeOutputEvents (*out);
}

//==============================================================================
bool ClapPlugin::saveState (const clap_ostream_t& stream)
{
    juce::MemoryBlock data;
    processor->getStateInformation (data);
    return data.getSize() > 0 && stateStream::writeAll (stream, data);
}

bool ClapPlugin::loadState (const clap_istream_t& stream)
{
    juce::MemoryBlock data;
    if (! stateStream::readAll (stream, documentLimits::stateBytes, data) || data.isEmpty())
        return false;

    bool restored;
    {
        // Keeps the values restored on this thread out of the output events, and ends before the
        // rescan.
        const ClapParameters::HostChangeScope fromHost;
        restored = processor->restoreState (data.getData(), (int) data.getSize());
    }

    // The host reads the new values again; they are not its automation.
    if (restored && hostParams != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);
    return restored;
}

uint32_t ClapPlugin::latency() const
{
    return (uint32_t) std::max (0, processor->getLatencySamples());
}

uint32_t ClapPlugin::tail() const noexcept
{
    // CLAP reads INT32_MAX as an endless tail, so a finite one too long to count ends there as
    // well.
    constexpr auto infinite = (uint32_t) INT32_MAX;
    const auto seconds = processor->getTailLengthSeconds();
    if (! (seconds > 0.0))
        return 0;
    if (std::isinf (seconds))
        return infinite;

    const auto rate = sampleRate > 0.0 ? sampleRate : processor->getSampleRate();
    // Rounded up so that the last part of a frame is not cut: 0.0001 s at 44100 Hz is 4.41 frames
    // and gives 5.
    const auto frames = std::ceil (seconds * rate);
    return frames >= (double) infinite ? infinite : (uint32_t) frames;
}

bool ClapPlugin::setRenderMode (clap_plugin_render_mode mode)
{
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
        return false;
    processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
    return true;
}

//==============================================================================
bool ClapPlugin::isMainThread() const
{
    if (threadCheck != nullptr)
        return threadCheck->is_main_thread (host);
    return juce::MessageManager::existsAndIsCurrentThread();
}

void ClapPlugin::latencyChanged()
{
    if (activating)
        return; // activate tells the host

    if (! isMainThread())
    {
        // Set before the request, so the callback finds it. onMainThread then calls this method
        // again, and that second pass gets beyond the thread test.
        latencyPending = true;
        host->request_callback (host);
        return;
    }

    const auto nowLatency = processor->getLatencySamples();
    if (nowLatency == reportedLatency)
        return;

    // reportedLatency keeps its old value here, so that the next activate sees the difference and
    // calls changed.
    if (active)
    {
        // Reported again by the next activate.
        host->request_restart (host);
        return;
    }

    reportedLatency = nowLatency;
    if (hostLatency != nullptr)
        hostLatency->changed (host);
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.latencyChanged)
        latencyChanged();

    if (details.nonParameterStateChanged && hostState != nullptr)
    {
        // The notice may come from any thread, while mark_dirty belongs to the main thread, so
        // only the flag is set here.
        dirtyPending = true;
        host->request_callback (host);
    }
}

void ClapPlugin::onMainThread()
{
    // Cleared before the work, so a change that arrives meanwhile sets it again and is not lost.
    if (latencyPending.exchange (false))
        latencyChanged();

    if (dirtyPending.exchange (false) && hostState != nullptr)
        hostState->mark_dirty (host);

    (*messageLoop)->dispatchPending();
}

const void* ClapPlugin::getExtension (const char* id) const
{
    // The host passes its own copy of the id, so the text is compared and not the pointer.
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };
    if (is (CLAP_EXT_AUDIO_PORTS)) return &ClapCallbacks::audioPorts;
    if (is (CLAP_EXT_NOTE_PORTS)) return &ClapCallbacks::notePorts;
    if (is (CLAP_EXT_PARAMS)) return &ClapCallbacks::params;
    if (is (CLAP_EXT_STATE)) return &ClapCallbacks::state;
    if (is (CLAP_EXT_LATENCY)) return &ClapCallbacks::latencyExtension;
    if (is (CLAP_EXT_TAIL)) return &ClapCallbacks::tailExtension;
    if (is (CLAP_EXT_RENDER)) return &ClapCallbacks::render;
    if (is (CLAP_EXT_TIMER_SUPPORT)) return &ClapCallbacks::timerSupport;
#if JUCE_LINUX
    if (is (CLAP_EXT_POSIX_FD_SUPPORT)) return &ClapCallbacks::fdSupport;
#endif
    if (is (CLAP_EXT_GUI)) return ClapEditor::extension();
    return nullptr;
}

} // namespace vorlane::clap
