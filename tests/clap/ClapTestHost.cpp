/*
 * Loads a CLAP plug-in from its file and plays the host to it, so tests can drive it through plain
 * calls. The constructor fills the host struct, creates and initialises the plug-in, then fetches
 * its extensions. The plug-in calls back through static function tables that find their object
 * with `of`, and those callbacks only count, record or store what was asked. Nothing stored is
 * acted on until `pump` runs the requested callback, descriptors and timers, so a test has to keep
 * pumping for the editor to live. Audio goes through `process`, between `activate` and
 * `deactivate`.
 */
#include "ClapTestHost.h"

#include <cstring>
#include <algorithm>
#include <stdexcept>

#ifdef _WIN32
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <poll.h>
#endif

namespace
{
// Presents a vector of event pointers as a CLAP input list. It owns neither the vector nor the
// events, so both must outlive the process call that reads them.
struct EventList
{
    const std::vector<const clap_event_header_t*>* events;

    static uint32_t size (const clap_input_events_t* list)
    {
        return (uint32_t) static_cast<const EventList*> (list->ctx)->events->size();
    }
    static const clap_event_header_t* get (const clap_input_events_t* list, uint32_t index)
    {
        const auto& e = *static_cast<const EventList*> (list->ctx)->events;
        // An index past the end gives null instead of reading outside the vector.
        return index < e.size() ? e[index] : nullptr;
    }
};

// Memory behind the CLAP state streams: `save` sets `out`, `load` sets `in`, and the side not in
// use stays null.
struct ByteStream
{
    std::vector<uint8_t>* out = nullptr;
    const std::vector<uint8_t>* in = nullptr;
    size_t position = 0;
    // The most bytes one call moves. A small value forces the plug-in to cope with partial reads
    // and writes: with a chunk of 7, a 20-byte state is read as 7, 7, 6 and then 0, which marks
    // the end.
    uint64_t chunk = UINT64_MAX;

    static int64_t write (const clap_ostream_t* s, const void* buffer, uint64_t size)
    {
        auto& self = *static_cast<ByteStream*> (s->ctx);
        const auto n = std::min (size, self.chunk);
        const auto* bytes = static_cast<const uint8_t*> (buffer);
        self.out->insert (self.out->end(), bytes, bytes + n);
        // The count may be less than `size`; the caller has to offer the rest again.
        return (int64_t) n;
    }
    static int64_t read (const clap_istream_t* s, void* buffer, uint64_t size)
    {
        auto& self = *static_cast<ByteStream*> (s->ctx);
        // `position` grows only by what was copied, so it never passes the vector's size and the
        // unsigned subtraction cannot wrap.
        const auto n = std::min<uint64_t> ({ size, self.chunk, (uint64_t) (self.in->size() - self.position) });
        std::memcpy (buffer, self.in->data() + self.position, n);
        self.position += n;
        return (int64_t) n;
    }
};
} // namespace

//==============================================================================
const clap_plugin_entry_t* ClapTestHost::entry (const std::string& clapFile)
{
    // Opened once and initialised once for the whole process, as hosts do.
    static std::map<std::string, const clap_plugin_entry_t*> entries;
    // A path seen for the first time gets a null entry here, and `e` refers to the map's own slot,
    // so assigning it below also fills the cache.
    auto& e = entries[clapFile];
    if (e == nullptr)
    {
#ifdef _WIN32
        HMODULE module = LoadLibraryA (clapFile.c_str());
        if (module == nullptr)
            throw std::runtime_error ("cannot load " + clapFile);
        e = reinterpret_cast<const clap_plugin_entry_t*> (GetProcAddress (module, "clap_entry"));
#else
        void* module = dlopen (clapFile.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr)
            throw std::runtime_error (dlerror());
        e = static_cast<const clap_plugin_entry_t*> (dlsym (module, "clap_entry"));
#endif
        // The order matters: `init` is reached only through a non-null entry whose version is
        // compatible.
        if (e == nullptr || ! clap_version_is_compatible (e->clap_version) || ! e->init (clapFile.c_str()))
            throw std::runtime_error ("no usable clap_entry in " + clapFile);
    }
    return e;
}

const clap_plugin_factory_t* ClapTestHost::factory (const std::string& clapFile)
{
    return static_cast<const clap_plugin_factory_t*> (entry (clapFile)->get_factory (CLAP_PLUGIN_FACTORY_ID));
}

ClapTestHost::ClapTestHost (const std::string& clapFile, bool withFdSupport, bool withTimerSupport)
    : offerFdSupport (withFdSupport), offerTimerSupport (withTimerSupport)
{
    // The struct must be complete before `create_plugin`, which is handed its address. The plug-in
    // keeps that pointer, so this object has to stay where it is while the plug-in lives.
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Vorlane test host";
    host.vendor = "Halvern_Audio";
    host.url = "";
    host.version = "1";
    host.get_extension = getExtension;
    host.request_restart = [] (const clap_host_t* h) { ++of (h).restarts; };
    host.request_process = [] (const clap_host_t*) {};
    // Only leaves a note for `pump`. Several requests before the next pump lead to a single
    // `on_main_thread` call, though `callbacks` counts each one.
    host.request_callback = [] (const clap_host_t* h) { ++of (h).callbacks; of (h).callbackRequested = true; };

    const auto* f = factory (clapFile);
    if (f == nullptr || f->get_plugin_count (f) != 1)
        throw std::runtime_error ("no plug-in factory");
    plugin = f->create_plugin (f, &host, f->get_plugin_descriptor (f, 0)->id);
    if (plugin == nullptr || ! plugin->init (plugin))
        throw std::runtime_error ("the plug-in did not start");

    // Asked for after `init`, as CLAP requires. An extension the plug-in lacks leaves its pointer
    // null; `pump` checks for that, while the parameter and state helpers expect theirs to exist.
    const auto ext = [this] (const char* id) { return plugin->get_extension (plugin, id); };
    params = static_cast<const clap_plugin_params_t*> (ext (CLAP_EXT_PARAMS));
    state = static_cast<const clap_plugin_state_t*> (ext (CLAP_EXT_STATE));
    latency = static_cast<const clap_plugin_latency_t*> (ext (CLAP_EXT_LATENCY));
    tail = static_cast<const clap_plugin_tail_t*> (ext (CLAP_EXT_TAIL));
    render = static_cast<const clap_plugin_render_t*> (ext (CLAP_EXT_RENDER));
    audioPorts = static_cast<const clap_plugin_audio_ports_t*> (ext (CLAP_EXT_AUDIO_PORTS));
    notePorts = static_cast<const clap_plugin_note_ports_t*> (ext (CLAP_EXT_NOTE_PORTS));
    gui = static_cast<const clap_plugin_gui_t*> (ext (CLAP_EXT_GUI));
    timerSupport = static_cast<const clap_plugin_timer_support_t*> (ext (CLAP_EXT_TIMER_SUPPORT));
    fdSupport = static_cast<const clap_plugin_posix_fd_support_t*> (ext (CLAP_EXT_POSIX_FD_SUPPORT));
}

ClapTestHost::~ClapTestHost()
{
    if (plugin != nullptr)
        plugin->destroy (plugin);
}

// The tables are static and shared by all hosts in the process. Their lambdas capture nothing and
// reach the right instance through the host pointer they are passed.
const void* ClapTestHost::getExtension (const clap_host_t* h, const char* id)
{
    auto& self = of (h);

    static const clap_host_params_t params {
        [] (const clap_host_t* host, clap_param_rescan_flags) { ++of (host).rescans; },
        [] (const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [] (const clap_host_t* host) { ++of (host).flushRequests; },
    };
    static const clap_host_latency_t latency { [] (const clap_host_t* host) { ++of (host).latencyChanges; } };
    static const clap_host_tail_t tail { [] (const clap_host_t* host) { ++of (host).tailChanges; } };
    static const clap_host_state_t state { [] (const clap_host_t* host) { ++of (host).dirty; } };
    // The main-thread question is always answered yes. The audio-thread one follows `processing`,
    // which is raised just around the calls CLAP reserves for the audio thread, and does not look
    // at the calling thread.
    static const clap_host_thread_check_t threads {
        [] (const clap_host_t*) { return true; },
        [] (const clap_host_t* host) { return of (host).processing.load(); },
    };
    static const clap_host_timer_support_t timers {
        [] (const clap_host_t* host, uint32_t period, clap_id* id)
        {
            // Ids count upwards and are not handed out again after a timer is unregistered, so a
            // stale id cannot hit a newer timer.
            auto& self = of (host);
            *id = self.nextTimer++;
            self.timers[*id] = period;
            ++self.timersRegistered;
            return true;
        },
        [] (const clap_host_t* host, clap_id id) { return of (host).timers.erase (id) == 1; },
    };
    // Registering a descriptor twice fails and keeps the first flags; modifying or removing an
    // unknown one returns false.
    static const clap_host_posix_fd_support_t fdSupport {
        [] (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags) { return of (host).fds.emplace (fd, flags).second; },
        [] (const clap_host_t* host, int fd, clap_posix_fd_flags_t flags)
        {
            auto& fds = of (host).fds;
            const auto i = fds.find (fd);
            // The comma expression stores the new flags and yields true; `&&` keeps it from
            // touching the end iterator.
            return i != fds.end() && (i->second = flags, true);
        },
        [] (const clap_host_t* host, int fd) { return of (host).fds.erase (fd) == 1; },
    };
    static const clap_host_gui_t gui {
        [] (const clap_host_t*) {},
        [] (const clap_host_t* host, uint32_t width, uint32_t height)
        {
            // Accepts the request but does not resize anything. The counter lets a test check that
            // sizes set by the host are not requested back.
            auto& self = of (host);
            ++self.resizeRequests;
            self.lastResizeWidth = width;
            self.lastResizeHeight = height;
            return true;
        },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*) { return false; },
        [] (const clap_host_t*, bool) {},
    };

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };
    if (is (CLAP_EXT_PARAMS)) return &params;
    if (is (CLAP_EXT_LATENCY)) return &latency;
    if (is (CLAP_EXT_TAIL)) return &tail;
    if (is (CLAP_EXT_STATE)) return &state;
    if (is (CLAP_EXT_THREAD_CHECK)) return &threads;
    // A host built without this support answers null, just as for an unknown id, which is how
    // tests imitate a poorer host.
    if (is (CLAP_EXT_TIMER_SUPPORT) && self.offerTimerSupport) return &timers;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT) && self.offerFdSupport) return &fdSupport;
    if (is (CLAP_EXT_GUI)) return &gui;
    return nullptr;
}

//==============================================================================
bool ClapTestHost::activate (double rate, uint32_t maxFrames)
{
    active = plugin->activate (plugin, rate, 1, maxFrames);
    if (active)
    {
        // `start_processing` belongs to the audio thread, so the flag is up while it runs, in case
        // the plug-in checks its thread.
        processing = true;
        active = plugin->start_processing (plugin);
        processing = false;
    }
    return active;
}

void ClapTestHost::deactivate()
{
    // Makes a second call, or one without a successful `activate`, do nothing. Below, processing
    // stops before deactivation, the reverse of the order in `activate`.
    if (! active)
        return;
    processing = true;
    plugin->stop_processing (plugin);
    processing = false;
    plugin->deactivate (plugin);
    active = false;
}

clap_process_status ClapTestHost::process (float* left, float* right, uint32_t frames,
                                           const std::vector<const clap_event_header_t*>& events,
                                           const clap_event_transport_t* transport)
{
    // Input and output share the same two channels, so the plug-in works in place and the caller's
    // samples are overwritten with the result.
    float* channels[2] = { left, right };
    clap_audio_buffer_t in {}, out {};
    in.data32 = channels;
    in.channel_count = 2;
    out.data32 = channels;
    out.channel_count = 2;

    // Events are passed on in the order given, and CLAP expects them sorted by time. The stress
    // test, for example, sends parameters at 0, 16, 32 and 48, then MIDI at 70 and 90.
    EventList list { &events };
    clap_input_events_t inEvents { &list, EventList::size, EventList::get };
    clap_output_events_t outEvents { this, [] (const clap_output_events_t* o, const clap_event_header_t* e)
    {
        auto& self = *static_cast<ClapTestHost*> (o->ctx);
        // Values are copied, since the event belongs to the plug-in and need not outlast this
        // call. Results pile up over successive blocks; nothing here clears them. Other event
        // types are accepted and dropped.
        if (e->type == CLAP_EVENT_PARAM_VALUE)
            self.outputValues.push_back (*reinterpret_cast<const clap_event_param_value_t*> (e));
        else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
            self.outputGestures.emplace_back (e->type, reinterpret_cast<const clap_event_param_gesture_t*> (e)->param_id);
        return true;
    } };

    clap_process_t p {};
    // -1 tells the plug-in that no steady sample clock is available.
    p.steady_time = -1;
    p.frames_count = frames;
    p.transport = transport;
    p.audio_inputs = &in;
    p.audio_outputs = &out;
    p.audio_inputs_count = 1;
    p.audio_outputs_count = 1;
    p.in_events = &inEvents;
    p.out_events = &outEvents;

    processing = true;
    const auto status = plugin->process (plugin, &p);
    processing = false;
    return status;
}

clap_event_param_value_t ClapTestHost::paramEvent (clap_id id, double value, uint32_t time)
{
    clap_event_param_value_t e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = id;
    // -1 is CLAP's wildcard: the value applies to the whole parameter, not to one note, port,
    // channel or key.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    return e;
}

// Takes raw MIDI bytes, with the channel in the low half of `status`: 0xb0 is a control change and
// 0xc0 a program change on the first channel. A program change has one data byte, so `data2` is
// then 0.
clap_event_midi_t ClapTestHost::midiEvent (uint8_t status, uint8_t data1, uint8_t data2, uint32_t time)
{
    clap_event_midi_t e {};
    e.header = { sizeof (e), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
    e.port_index = 0;
    e.data[0] = status;
    e.data[1] = data1;
    e.data[2] = data2;
    return e;
}

// Returns the first parameter whose name matches exactly, case included, or `CLAP_INVALID_ID` if
// none does.
clap_id ClapTestHost::paramId (const std::string& name) const
{
    for (uint32_t i = 0; i < params->count (plugin); ++i)
    {
        clap_param_info_t info {};
        if (params->get_info (plugin, i, &info) && name == info.name)
            return info.id;
    }
    return CLAP_INVALID_ID;
}

double ClapTestHost::paramValue (clap_id id) const
{
    // Comes back unchanged if the plug-in writes no value, so a failed read shows up in a test's
    // comparison.
    double v = -12345.0;
    params->get_value (plugin, id, &v);
    return v;
}

bool ClapTestHost::save (std::vector<uint8_t>& out, uint64_t chunk)
{
    // Old contents go first because `write` appends. After a failed save, `out` may hold part of a
    // state.
    out.clear();
    ByteStream s;
    s.out = &out;
    s.chunk = chunk;
    clap_ostream_t stream { &s, ByteStream::write };
    return state->save (plugin, &stream);
}

bool ClapTestHost::load (const std::vector<uint8_t>& in, uint64_t chunk)
{
    ByteStream s;
    s.in = &in;
    s.chunk = chunk;
    clap_istream_t stream { &s, ByteStream::read };
    return state->load (plugin, &stream);
}

void ClapTestHost::pump()
{
    // The flag is cleared before the call, so a request made from inside `on_main_thread` is kept
    // for the next pump.
    if (callbackRequested.exchange (false))
        plugin->on_main_thread (plugin);

#ifdef _WIN32
    // The host's message pump: the plug-in's windows and JUCE's messages.
    for (MSG message; PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE);)
    {
        // The null window in the peek takes messages for every window of the calling thread, so
        // pump on the thread that created the editor.
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
#else
    if (fdSupport != nullptr && ! fds.empty())
    {
        // A snapshot, so that `on_fd` can register or remove descriptors without disturbing the
        // loop. The zero timeout keeps `poll` from waiting when nothing is ready.
        std::vector<pollfd> polled;
        for (const auto& [fd, flags] : fds)
            polled.push_back ({ fd, (short) ((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0), 0 });
        if (::poll (polled.data(), (nfds_t) polled.size(), 0) > 0)
            for (const auto& p : polled)
                if (p.revents != 0)
                    fdSupport->on_fd (plugin, p.fd, CLAP_POSIX_FD_READ);
    }
#endif

    if (timerSupport != nullptr)
    {
        // Every pump fires each timer once, whatever its period, so tests advance by rounds and
        // not by elapsed time.
        const auto due = timers; // a timer may unregister itself
        for (const auto& [id, period] : due)
            timerSupport->on_timer (plugin, id);
    }
}
