/*
 * Turns the host's C calls into calls on a ClapPlugin instance, and gathers the functions into the
 * extension tables at the end of the struct. A call arrives with a clap_plugin_t, ClapPlugin::of
 * finds the instance from it, and the instance or its parameters do the work; nothing is stored
 * here. Output slots, streams and process data are checked for null before they are dereferenced,
 * so a null ends in a failure result. The port layouts are fixed answers that need no instance.
 * Timer and descriptor events go on to the message loop together with the instance's host.
 */
#pragma once

// The C entry points of a CLAP instance and of its extensions, each calling
// the instance's own member (ClapPlugin) with no exception let out: what the
// plug-in's clap_plugin_t and getExtension hand to the host.
#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>
#include <clap/ext/timer-support.h>

#include "CallGuarded.h"
#include "ClapPlugin.h"

namespace vorlane::clap
{

struct ClapCallbacks
{
    static bool init (const clap_plugin_t* p) { return callGuarded (false, [&] { return ClapPlugin::of (p).init(); }); }
    // The instance was made with new in createPlugin and is deleted here, so the host must not use
    // p once this returns.
    static void destroy (const clap_plugin_t* p) { callGuarded ([&] { delete &ClapPlugin::of (p); }); }
    static bool activate (const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    {
        // False is the fallback handed to callGuarded, so an exception during activation reaches
        // the host as a refusal.
        return callGuarded (false, [&] { return ClapPlugin::of (p).activate (rate, minFrames, maxFrames); });
    }
    static void deactivate (const clap_plugin_t* p) { callGuarded ([&] { ClapPlugin::of (p).deactivate(); }); }
    static bool startProcessing (const clap_plugin_t*) { return true; }
    // Called without callGuarded, like reset, process and paramFlush, so these members of the
    // instance must keep their exceptions to themselves.
    static void stopProcessing (const clap_plugin_t* p) { ClapPlugin::of (p).stopProcessing(); }
    static void reset (const clap_plugin_t* p) { ClapPlugin::of (p).reset(); }
    static clap_process_status process (const clap_plugin_t* p, const clap_process_t* data)
    {
        return data == nullptr ? CLAP_PROCESS_ERROR : ClapPlugin::of (p).process (*data);
    }
    static const void* getExtension (const clap_plugin_t* p, const char* id)
    {
        return id == nullptr ? nullptr : ClapPlugin::of (p).getExtension (id);
    }
    static void onMainThread (const clap_plugin_t* p) { callGuarded ([&] { ClapPlugin::of (p).onMainThread(); }); }

    //==========================================================================
    static uint32_t audioPortCount (const clap_plugin_t*, bool) { return 1; }
    static bool audioPortInfo (const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    {
        // There is one port in each direction, so index 0 is the sole valid one.
        if (index != 0 || info == nullptr)
            return false;
        *info = {};
        // Input and output can share id 0, because CLAP keeps the port ids of the two directions
        // apart.
        info->id = 0;
        juce::String (isInput ? "Input" : "Output").copyToUTF8 (info->name, sizeof (info->name));
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        // Pairs each main port with port 0 of the other direction, which lets the host pass one
        // buffer as both input and output. Processing must therefore not write an output sample
        // before it has read the input it replaces.
        info->in_place_pair = 0;
        return true;
    }

    // Notes are taken in but never sent out, so the output side has no port and notePortInfo
    // refuses it.
    static uint32_t notePortCount (const clap_plugin_t*, bool isInput) { return isInput ? 1 : 0; }
    static bool notePortInfo (const clap_plugin_t*, uint32_t index, bool isInput, clap_note_port_info_t* info)
    {
        if (index != 0 || ! isInput || info == nullptr)
            return false;
        *info = {};
        info->id = 0;
        // MIDI is the one dialect offered, so the host delivers notes as MIDI messages, not as
        // CLAP note events. The preferred dialect has to be among the supported ones.
        info->supported_dialects = CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
        juce::String ("MIDI In").copyToUTF8 (info->name, sizeof (info->name));
        return true;
    }

    //==========================================================================
    static uint32_t paramCount (const clap_plugin_t*) { return (uint32_t) ClapParameters::count; }
    static bool paramInfo (const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    {
        return info != nullptr && ClapPlugin::of (p).parameters->getInfo (index, *info);
    }
    static bool paramValue (const clap_plugin_t* p, clap_id id, double* value)
    {
        return value != nullptr && ClapPlugin::of (p).parameters->getValue (id, *value);
    }
    static bool paramValueToText (const clap_plugin_t* p, clap_id id, double value, char* text, uint32_t size)
    {
        // The size is the capacity of the host's text buffer and goes along so that the conversion
        // can stay within it.
        return callGuarded (false, [&] { return ClapPlugin::of (p).parameters->valueToText (id, value, text, size); });
    }
    static bool paramTextToValue (const clap_plugin_t* p, clap_id id, const char* text, double* value)
    {
        return value != nullptr && callGuarded (false, [&] { return ClapPlugin::of (p).parameters->textToValue (id, text, *value); });
    }
    static void paramFlush (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        ClapPlugin::of (p).flush (in, out);
    }

    //==========================================================================
    static bool stateSave (const clap_plugin_t* p, const clap_ostream_t* stream)
    {
        return stream != nullptr && callGuarded (false, [&] { return ClapPlugin::of (p).saveState (*stream); });
    }
    static bool stateLoad (const clap_plugin_t* p, const clap_istream_t* stream)
    {
        return stream != nullptr && callGuarded (false, [&] { return ClapPlugin::of (p).loadState (*stream); });
    }

    static uint32_t latency (const clap_plugin_t* p) { return ClapPlugin::of (p).latency(); }
    static uint32_t tail (const clap_plugin_t* p) { return ClapPlugin::of (p).tail(); }
    // Without a hard realtime requirement the host is free to render offline, which it announces
    // through setRender.
    static bool hardRealtime (const clap_plugin_t*) { return false; }
    static bool setRender (const clap_plugin_t* p, clap_plugin_render_mode mode)
    {
        return callGuarded (false, [&] { return ClapPlugin::of (p).setRenderMode (mode); });
    }

    static void onTimer (const clap_plugin_t* p, clap_id timer)
    {
        auto& self = ClapPlugin::of (p);
        // The host goes along because the loop listens to one attached host at a time and ignores
        // timers from the others.
        callGuarded ([&] { (*self.messageLoop)->onTimer (self.host, timer); });
    }
    // The event flags are dropped: the loop runs the descriptor's callback in the same way for
    // readable data and for an error.
    static void onFd (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t)
    {
        auto& self = ClapPlugin::of (p);
        callGuarded ([&] { (*self.messageLoop)->onFd (self.host, fd); });
    }

    // The tables are filled by position, so the functions must stay in the order of the CLAP
    // structs' members. Being static, they outlive every instance, and a pointer to one stays
    // valid for the host.
    static constexpr clap_plugin_audio_ports_t audioPorts { audioPortCount, audioPortInfo };
    static constexpr clap_plugin_note_ports_t notePorts { notePortCount, notePortInfo };
    static constexpr clap_plugin_params_t params { paramCount, paramInfo, paramValue, paramValueToText,
                                                   paramTextToValue, paramFlush };
    static constexpr clap_plugin_state_t state { stateSave, stateLoad };
    static constexpr clap_plugin_latency_t latencyExtension { latency };
    static constexpr clap_plugin_tail_t tailExtension { tail };
    static constexpr clap_plugin_render_t render { hardRealtime, setRender };
    static constexpr clap_plugin_timer_support_t timerSupport { onTimer };
    static constexpr clap_plugin_posix_fd_support_t fdSupport { onFd };
};

} // namespace vorlane::clap
