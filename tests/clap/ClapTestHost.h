#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/process.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/gui.h>
#include <clap/ext/latency.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include "clap/ClapExtensions.h"

/** A small CLAP host for one instance of a plug-in from a .clap file: the
    module is opened (dlopen, LoadLibrary) and its entry initialised once per
    process. It offers the extensions a Linux host offers (params, latency,
    tail, state, thread-check, timer-support, posix-fd-support, gui), counts
    what the plug-in asks of it, and runs the plug-in's descriptors and timers
    in pump(), on Windows the thread's window messages too. The calling thread
    is both its main and its audio thread. */
class ClapTestHost
{
public:
    /** Creates and initialises an instance; a host without posix-fd-support
        or timer-support when asked. */
    explicit ClapTestHost (const std::string& clapFile, bool withFdSupport = true, bool withTimerSupport = true);
    ~ClapTestHost();

    static const clap_plugin_entry_t* entry (const std::string& clapFile);
    static const clap_plugin_factory_t* factory (const std::string& clapFile);

    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_params_t* params = nullptr;
    const clap_plugin_state_t* state = nullptr;
    const clap_plugin_latency_t* latency = nullptr;
    const clap_plugin_tail_t* tail = nullptr;
    const clap_plugin_render_t* render = nullptr;
    const clap_plugin_audio_ports_t* audioPorts = nullptr;
    const clap_plugin_note_ports_t* notePorts = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    const clap_plugin_timer_support_t* timerSupport = nullptr;
    const clap_plugin_posix_fd_support_t* fdSupport = nullptr;

    bool activate (double rate, uint32_t maxFrames);
    void deactivate();
    bool isActive() const noexcept { return active; }

    /** One process call over stereo buffers, in place. Events are sent at
        their times; the plug-in's output events are kept in `output`. */
    clap_process_status process (float* left, float* right, uint32_t frames,
                                 const std::vector<const clap_event_header_t*>& events = {},
                                 const clap_event_transport_t* transport = nullptr);

    /** A parameter event at time 0. */
    static clap_event_param_value_t paramEvent (clap_id id, double value, uint32_t time = 0);
    static clap_event_midi_t midiEvent (uint8_t status, uint8_t data1, uint8_t data2, uint32_t time = 0);

    /** The id of the parameter with this name, or CLAP_INVALID_ID. */
    clap_id paramId (const std::string& name) const;
    double paramValue (clap_id id) const;

    /** State through streams that move at most `chunk` bytes per call. */
    bool save (std::vector<uint8_t>& out, uint64_t chunk = UINT64_MAX);
    bool load (const std::vector<uint8_t>& in, uint64_t chunk = UINT64_MAX);

    /** Runs the plug-in's main-thread work that is due: callbacks it asked
        for, readable descriptors (Linux) or window messages (Windows), timers. */
    void pump();

    // What the plug-in asked of the host.
    std::vector<clap_event_param_value_t> outputValues;
    std::vector<std::pair<uint16_t, clap_id>> outputGestures; // event type, parameter
    // (Counted from any thread the plug-in calls from.)
    std::atomic<int> flushRequests { 0 }, rescans { 0 }, latencyChanges { 0 }, tailChanges { 0 }, restarts { 0 },
        callbacks { 0 }, dirty { 0 };
    int resizeRequests = 0, timersRegistered = 0;
    uint32_t lastResizeWidth = 0, lastResizeHeight = 0;
    std::map<int, uint32_t> fds;           // descriptor, flags
    std::map<clap_id, uint32_t> timers;    // id, period

private:
    static ClapTestHost& of (const clap_host_t* h) { return *static_cast<ClapTestHost*> (h->host_data); }
    static const void* getExtension (const clap_host_t*, const char*);

    clap_host_t host {};
    bool offerFdSupport, offerTimerSupport;
    bool active = false;
    std::atomic<bool> processing { false }, callbackRequested { false };
    clap_id nextTimer = 1;
};
