/*
 * Runs the first plug-in of a CLAP module as a JUCE plug-in instance. load gets the module's
 * entry, shared by the instances of that file, and start creates the plug-in, fetches its
 * extensions and wraps its parameters. A parameter change goes through queue and reaches the
 * plug-in at once by flushQueued or, if a block is running, with a later block or flush. Both
 * routes fill sending and blockEvents, so inBlock keeps queue from flushing during a block. Audio
 * is processed only after prepareToPlay has activated the plug-in; otherwise processBlock writes
 * silence.
 */
#include "ClapPluginInstance.h"

#include "ClapHostedParameter.h"

#include <clap/plugin-factory.h>
#include <clap/process.h>
#include <clap/ext/latency.h>

#include "Source/clap/ClapExtensions.h"

#include <cmath>
#include <cstring>
#include <map>

namespace vorlane::host
{

namespace
{
    /** Each module opened once and its entry initialised once, for the
        process's lifetime, as hosts do. */
    const clap_plugin_entry_t* entryOf (const juce::File& file, juce::String& error)
    {
        static std::mutex lock;
        static std::map<juce::String, std::pair<std::unique_ptr<juce::DynamicLibrary>, const clap_plugin_entry_t*>> modules;
        // Held for the whole function, so two threads asking for the same module cannot both
        // initialise it.
        const std::lock_guard<std::mutex> hold (lock);

        const auto path = file.getFullPathName();
        // References into the map: a failed attempt leaves entry null, and the next call for that
        // path tries again with a new library object.
        auto& [library, entry] = modules[path];
        if (entry != nullptr)
            return entry;

        library = std::make_unique<juce::DynamicLibrary>();
        if (! file.existsAsFile() || ! library->open (path))
        {
            error = "cannot open " + path + " as a plug-in module";
            return nullptr;
        }

        const auto* e = static_cast<const clap_plugin_entry_t*> (library->getFunction ("clap_entry"));
        if (e == nullptr || ! clap_version_is_compatible (e->clap_version) || e->init == nullptr
            || ! e->init (path.toRawUTF8()))
        {
            error = path + " has no usable clap_entry";
            return nullptr;
        }
        // Stored through the reference, so later calls return early without a second init.
        return entry = e;
    }

    // Shows a vector of event pointers to the plug-in as a CLAP list. The list carries this
    // object's address and the vector is held by reference, so both must outlive the call that
    // uses the list.
    struct InputEvents
    {
        const std::vector<const clap_event_header_t*>& events;

        clap_input_events_t list() const
        {
            return { const_cast<InputEvents*> (this),
                     [] (const clap_input_events_t* l) { return (uint32_t) static_cast<const InputEvents*> (l->ctx)->events.size(); },
                     [] (const clap_input_events_t* l, uint32_t i)
                     {
                         const auto& e = static_cast<const InputEvents*> (l->ctx)->events;
                         return i < e.size() ? e[i] : nullptr;
                     } };
        }
    };

    /** The plug-in's own changes are read back through get_value. */
    const clap_output_events_t ignoredOutput { nullptr, [] (const clap_output_events_t*, const clap_event_header_t*) { return true; } };
}

//==============================================================================
std::unique_ptr<ClapPluginInstance> ClapPluginInstance::load (const juce::File& clapFile, juce::String& error)
{
    const auto* entry = entryOf (clapFile, error);
    if (entry == nullptr)
        return nullptr;

    std::unique_ptr<ClapPluginInstance> instance (new ClapPluginInstance (*entry, clapFile));
    // On failure the instance is dropped here, and its destructor destroys the plug-in if start
    // had already initialised one.
    if (! instance->start (*entry, error))
        return nullptr;
    return instance;
}

ClapPluginInstance::ClapPluginInstance (const clap_plugin_entry_t&, const juce::File& file)
    : AudioPluginInstance (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                            .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    description.fileOrIdentifier = file.getFullPathName();
    description.pluginFormatName = formatName;
    description.isInstrument = false;
    description.numInputChannels = 2;
    description.numOutputChannels = 2;

    host.clap_version = CLAP_VERSION;
    // The callbacks find the instance through this pointer, and the plug-in is given the address
    // of host itself, so the instance must stay at one address.
    host.host_data = this;
    host.name = "vorlane-render";
    host.vendor = "Halvern_Audio";
    host.url = "";
    host.version = "1";
    host.get_extension = [] (const clap_host_t* h, const char* id)
    {
        return static_cast<const ClapPluginInstance*> (h->host_data)->hostExtension (id);
    };
    host.request_restart = [] (const clap_host_t*) {};
    host.request_process = [] (const clap_host_t*) {};
    host.request_callback = [] (const clap_host_t* h)
    {
        // Run on the message thread while the instance lives.
        juce::WeakReference<ClapPluginInstance> alive (static_cast<ClapPluginInstance*> (h->host_data));
        juce::MessageManager::callAsync ([alive]
        {
            if (auto* self = alive.get())
                self->plugin->on_main_thread (self->plugin);
        });
    };
}

bool ClapPluginInstance::start (const clap_plugin_entry_t& entry, juce::String& error)
{
    const auto* factory = static_cast<const clap_plugin_factory_t*> (entry.get_factory (CLAP_PLUGIN_FACTORY_ID));
    const auto* d = factory != nullptr && factory->get_plugin_count (factory) > 0 ? factory->get_plugin_descriptor (factory, 0) : nullptr;
    if (d == nullptr)
    {
        error = description.fileOrIdentifier + " holds no plug-in";
        return false;
    }

    description.name = juce::String::fromUTF8 (d->name);
    description.descriptiveName = description.name;
    description.manufacturerName = juce::String::fromUTF8 (d->vendor != nullptr ? d->vendor : "");
    description.version = juce::String::fromUTF8 (d->version != nullptr ? d->version : "");
    // Hashed from the CLAP id, so the number stays the same when the plug-in's display name
    // changes.
    description.uniqueId = description.deprecatedUid = juce::String (d->id).hashCode();

    plugin = factory->create_plugin (factory, &host, d->id);
    if (plugin == nullptr || ! plugin->init (plugin))
    {
        // Destroyed and nulled here, so the destructor does not touch a plug-in that failed to
        // initialise.
        if (plugin != nullptr)
            plugin->destroy (plugin);
        plugin = nullptr;
        error = description.name + " did not start";
        return false;
    }

    // CLAP allows extensions to be fetched only after init. Parameters and state are required;
    // latency, tail and render may be null and are checked where they are used.
    params = static_cast<const clap_plugin_params_t*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
    state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
    latencyExtension = plugin->get_extension (plugin, CLAP_EXT_LATENCY);
    tailExtension = plugin->get_extension (plugin, CLAP_EXT_TAIL);
    renderExtension = plugin->get_extension (plugin, CLAP_EXT_RENDER);
    if (params == nullptr || state == nullptr)
    {
        error = description.name + " offers no parameters or no state";
        return false;
    }

    for (uint32_t i = 0, n = params->count (plugin); i < n; ++i)
    {
        clap_param_info_t info {};
        // A skipped parameter shifts the JUCE indices after it against the CLAP ones. Changes are
        // addressed by id, so they still reach the right parameter.
        if (! params->get_info (plugin, i, &info))
            continue;
        auto parameter = std::make_unique<ClapHostedParameter> (*plugin, *params, info,
                                                                [this] (clap_id id, double value) { queue (id, value); });
        // The raw pointer is taken before ownership moves to the processor on the next step.
        if (parameter->isBypassParameter())
            bypass = parameter.get();
        addHostedParameter (std::move (parameter));
    }

    readLatency();
    return true;
}

ClapPluginInstance::~ClapPluginInstance()
{
    // Callbacks already posted by request_callback find a null reference from here on, so this
    // comes before the plug-in is destroyed.
    masterReference.clear();
    if (plugin != nullptr)
    {
        releaseResources();
        plugin->destroy (plugin);
    }
}

const void* ClapPluginInstance::hostExtension (const char* id) const
{
    // What the plug-in tells a host that renders files needs no answer: the
    // renderer reads values, latency and tail again when it uses them.
    static const clap_host_params_t hostParams {
        [] (const clap_host_t*, clap_param_rescan_flags) {},
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t*) {},
    };
    static const clap_host_latency_t hostLatency { [] (const clap_host_t*) {} };
    static const clap_host_state_t hostState { [] (const clap_host_t*) {} };

    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0) return &hostParams;
    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0) return &hostLatency;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0) return &hostState;
    return nullptr;
}

//==============================================================================
void ClapPluginInstance::queue (clap_id id, double value)
{
    clap_event_param_value_t e {};
    // The fields are size, time, event space, type and flags; time 0 puts the change at the start
    // of a block.
    e.header = { sizeof (e), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = id;
    // In CLAP, -1 in these four fields matches every note, port, channel and key, so the change
    // applies to the whole parameter.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    {
        const std::lock_guard<std::mutex> hold (queueLock);
        queued.push_back (e);
    }
    // During a block a flush would refill sending and blockEvents while the plug-in reads them, so
    // the change stays queued.
    if (! inBlock)
        flushQueued();
}

void ClapPluginInstance::flushQueued()
{
    {
        // The lock covers only the swap, so other threads can queue changes while the plug-in
        // handles these.
        const std::lock_guard<std::mutex> hold (queueLock);
        sending.swap (queued);
        queued.clear();
    }
    if (sending.empty())
        return;

    blockEvents.clear();
    // These pointers lead into sending, which must therefore stay unchanged until flush returns.
    for (const auto& e : sending)
        blockEvents.push_back (&e.header);
    const InputEvents events { blockEvents };
    const auto in = events.list();
    params->flush (plugin, &in, &ignoredOutput);
    sending.clear();
}

void ClapPluginInstance::readLatency()
{
    const auto* latency = static_cast<const clap_plugin_latency_t*> (latencyExtension);
    // Without the extension the latency is 0. The host's latency callback does nothing, so this is
    // called again wherever the value may have changed: after start, activation and loading a
    // state.
    setLatencySamples (latency != nullptr ? (int) latency->get (plugin) : 0);
}

void ClapPluginInstance::setNonRealtime (bool isNonRealtime) noexcept
{
    AudioPluginInstance::setNonRealtime (isNonRealtime);
    nonRealtime = isNonRealtime;
    if (const auto* render = static_cast<const clap_plugin_render_t*> (renderExtension))
        render->set (plugin, isNonRealtime ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME);
}

void ClapPluginInstance::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // CLAP does not allow activating an active plug-in, so an earlier activation is ended first.
    releaseResources();
    flushQueued();
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    // Announces blocks of 1 up to maximumBlockSize frames; a maximum of 0 is raised to 1 to keep
    // the range valid.
    active = plugin->activate (plugin, sampleRate, 1, (uint32_t) juce::jmax (1, maximumBlockSize));
    // active stands for both activated and processing, so a plug-in that will not start processing
    // is deactivated again.
    if (active && ! plugin->start_processing (plugin))
    {
        plugin->deactivate (plugin);
        active = false;
    }
    readLatency();
    // Up to 1024 events fit without these two lists allocating during a block.
    midiEvents.reserve (1024);
    blockEvents.reserve (1024);
}

void ClapPluginInstance::releaseResources()
{
    if (! active)
        return;
    // Changes still waiting are delivered before processing stops.
    flushQueued();
    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    active = false;
}

void ClapPluginInstance::reset()
{
    // CLAP permits reset only on an active plug-in.
    if (active)
        plugin->reset (plugin);
}

double ClapPluginInstance::getTailLengthSeconds() const
{
    const auto* tail = static_cast<const clap_plugin_tail_t*> (tailExtension);
    if (tail == nullptr || getSampleRate() <= 0.0)
        return 0.0;
    const auto frames = tail->get (plugin);
    // CLAP counts INT32_MAX frames or more as an endless tail. Otherwise 96000 frames at 48000 Hz
    // give 2 seconds.
    return frames >= (uint32_t) INT32_MAX ? std::numeric_limits<double>::infinity() : frames / getSampleRate();
}

void ClapPluginInstance::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto frames = (uint32_t) buffer.getNumSamples();
    if (! active || buffer.getNumChannels() < 2)
    {
        buffer.clear();
        return;
    }

    // Set before the swap, so that from here on queue leaves sending and blockEvents alone.
    inBlock = true;
    {
        const std::lock_guard<std::mutex> hold (queueLock);
        sending.swap (queued);
        queued.clear();
    }

    // Parameter values first, at the block's start, then the MIDI in time order.
    midiEvents.clear();
    for (const auto m : midi)
    {
        // Keeps channel messages of one to three bytes; SysEx and other system messages (status
        // 0xf0 and up) are dropped.
        if (m.numBytes < 1 || m.numBytes > 3 || (m.data[0] & 0x80) == 0 || m.data[0] >= 0xf0)
            continue;
        clap_event_midi_t e {};
        // Event times must lie inside the block: with 512 frames, position 600 becomes 511.
        e.header = { sizeof (e), (uint32_t) juce::jlimit (0, (int) frames - 1, m.samplePosition), CLAP_CORE_EVENT_SPACE_ID,
                     CLAP_EVENT_MIDI, 0 };
        e.port_index = 0;
        std::memcpy (e.data, m.data, (size_t) m.numBytes);
        midiEvents.push_back (e);
    }
    blockEvents.clear();
    for (const auto& e : sending)
        blockEvents.push_back (&e.header);
    // Pointers are taken only once midiEvents is complete, since growing the vector would move its
    // elements.
    for (const auto& e : midiEvents)
        blockEvents.push_back (&e.header);
    const InputEvents events { blockEvents };
    const auto in = events.list();

    float* channels[2] = { buffer.getWritePointer (0), buffer.getWritePointer (1) };
    clap_audio_buffer_t input {}, output {};
    // Input and output are the same two channels, so the plug-in processes in place; further
    // channels of the buffer are not passed on.
    input.data32 = output.data32 = channels;
    input.channel_count = output.channel_count = 2;

    clap_process_t p {};
    // -1 tells a CLAP plug-in that no steady sample clock is available.
    p.steady_time = -1;
    p.frames_count = frames;
    p.audio_inputs = &input;
    p.audio_outputs = &output;
    p.audio_inputs_count = p.audio_outputs_count = 1;
    p.in_events = &in;
    p.out_events = &ignoredOutput;
    if (plugin->process (plugin, &p) == CLAP_PROCESS_ERROR)
        buffer.clear();

    // Emptied before inBlock falls, because flushQueued swaps sending with queued and expects
    // nothing left over.
    sending.clear();
    inBlock = false;
}

//==============================================================================
void ClapPluginInstance::getStateInformation (juce::MemoryBlock& destData)
{
    // Sends waiting changes first, so the saved state includes them.
    flushQueued();
    destData.reset();
    clap_ostream_t out { &destData, [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
    {
        static_cast<juce::MemoryBlock*> (s->ctx)->append (buffer, (size_t) size);
        return (int64_t) size;
    } };
    // A failed save leaves an empty block, not the part already written.
    if (! state->save (plugin, &out))
        destData.reset();
}

void ClapPluginInstance::setStateInformation (const void* data, int sizeInBytes)
{
    struct Reader
    {
        const char* data;
        size_t size, position = 0;
    } reader { static_cast<const char*> (data), (size_t) juce::jmax (0, sizeInBytes) };

    clap_istream_t in { &reader, [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& r = *static_cast<Reader*> (s->ctx);
        // Gives out what is left at most: 10 bytes read in eights return 8, 2, then 0, which CLAP
        // takes as the end of the stream.
        const auto n = (size_t) std::min<uint64_t> (size, r.size - r.position);
        std::memcpy (buffer, r.data + r.position, n);
        r.position += n;
        return (int64_t) n;
    } };
    // Older changes go in before the load; sent afterwards, they would overwrite values from the
    // loaded state.
    flushQueued();
    state->load (plugin, &in);
    readLatency();
}

} // namespace vorlane::host
