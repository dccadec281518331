/*
 * Drives one LV2 instance through lilv and keeps the host's side of its ports in plain memory that
 * a test reads and writes between blocks. The constructor loads the bundle, instantiates the
 * plug-in, connects its ports and activates it; after that, block() forges the queued events and
 * runs it. Tests, session loading and the editor's queued writes all end in the same array of
 * control values, which the plug-in reads through its connected pointers. One URID map serves the
 * features, the forge and the state calls, so a number means the same URI throughout. Check ok()
 * first, since block() and the state calls use the instance without testing it.
 */
#pragma once

// A small LV2 host on Debian's lilv, for the cases JUCE's LV2 hosting cannot show:
// direct port writes, the order of port values and state restore, the plug-in's own
// editor writing to the ports (its writes fed back before the next block, as a host
// does), state calls from other threads, and hand-made state properties.
// No JUCE here: JUCE's hosting carries its own lilv.

#include "Lv2State.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

// Xlib's macros clash with C++ names (GoogleTest's among them).
#undef None
#undef Bool
#undef Status
#undef True
#undef False

#include <cstring>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::lv2host
{

/** One plug-in instance with its ports, and optionally its editor. */
class Host
{
public:
    /** maxBlockIn: the largest block the host runs (its buffers' size, and the
        option it gives when the feature set has one). */
    Host (const std::string& bundlePath, const std::string& pluginUri, double rate = 48000.0, int maxBlockIn = 256,
          FeatureSet featureSet = {})
        : sampleRate (rate), maxBlock (maxBlockIn)
    {
        world = lilv_world_new();
        // The added slash matters: lilv expects a bundle URI to end in one, as it resolves the
        // manifest relative to it.
        auto* bundle = lilv_new_file_uri (world, nullptr, (bundlePath + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
        auto* uri = lilv_new_uri (world, pluginUri.c_str());
        // The plug-in belongs to the world and is not freed separately. An unknown URI gives null,
        // and the constructor then ends with no instance, which ok() reports.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        if (plugin == nullptr)
            return;

        // Has to exist before the first features() call, which dereferences it. It is kept for the
        // life of the host because the state calls and the editor are given the same features
        // later.
        instanceFeatures = std::make_unique<InstanceFeatures> (urids, maxBlock, featureSet);
        instance = lilv_plugin_instantiate (plugin, sampleRate, features());
        if (instance == nullptr)
            return;

        auto* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
        auto* controlClass = lilv_new_uri (world, LV2_CORE__ControlPort);
        auto* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        // Both containers get their final size before any port is connected. The instance keeps
        // raw pointers into them, so growing them later would leave it reading freed memory.
        controls.assign (numPorts, 0.0f);
        audio.assign (numPorts, std::vector<float> ((size_t) maxBlock, 0.0f));

        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));
            symbols[symbol] = i;
            const bool input = lilv_port_is_a (plugin, port, inputClass);

            if (lilv_port_is_a (plugin, port, audioClass))
            {
                (input ? audioIns : audioOuts).push_back (i);
                lilv_instance_connect_port (instance, i, audio[i].data());
            }
            else if (lilv_port_is_a (plugin, port, controlClass))
            {
                // lilv hands over the default as a node that is freed here. A port without a
                // default leaves it null and starts at 0.
                LilvNode* def = nullptr;
                lilv_port_get_range (plugin, port, &def, nullptr, nullptr);
                controls[i] = def != nullptr ? lilv_node_as_float (def) : 0.0f;
                lilv_node_free (def);
                lilv_instance_connect_port (instance, i, &controls[i]);
                // Input controls alone are recorded, so this map also decides which ports a
                // session saves: getPortValue() looks symbols up here.
                if (input)
                    defaults[symbol] = controls[i];
            }
            else
            {
                (input ? atomIn : atomOut) = i;
                // A port that is neither audio nor control is taken as an atom port. There is one
                // buffer for each direction, so the plug-in is expected to have at most one such
                // port each way.
                lilv_instance_connect_port (instance, i, input ? (void*) inBuffer.data() : (void*) outBuffer.data());
            }
        }
        lilv_node_free (audioClass);
        lilv_node_free (controlClass);
        lilv_node_free (inputClass);
        // Activation comes after every port is connected and before the first run, as LV2
        // requires; the destructor deactivates in turn.
        lilv_instance_activate (instance);
    }

    ~Host()
    {
        // The editor goes first because it was given the instance handle through instance-access
        // and may still use it while it is cleaned up. The world goes last, since it owns the
        // plug-in description that the instance was made from.
        closeEditor();
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        lilv_world_free (world);
    }

    bool ok() const { return instance != nullptr; }

    // Ports --------------------------------------------------------------------------
    float& port (const std::string& symbol) { return controls.at (symbols.at (symbol)); }
    // Known for input controls only; an output port or an unknown symbol throws std::out_of_range.
    float defaultOf (const std::string& symbol) const { return defaults.at (symbol); }

    /** One block: the editor's port writes are applied first, as a host applies them
        before the next cycle; then MIDI bytes and atom objects queued with midi() and
        forge() go in. */
    void block (int numSamples = 256, bool feedBackWrites = true)
    {
        // Passing false leaves the writes queued, so a test can run cycles in which the plug-in
        // has changed a value and the host's port still holds the old one.
        if (feedBackWrites)
            applyEditorWrites();

        // Starts the input sequence afresh at the beginning of the buffer in each block, so
        // nothing from the previous cycle is seen twice.
        lv2_atom_forge_set_buffer (&forger, reinterpret_cast<uint8_t*> (inBuffer.data()), inBuffer.size() * sizeof (uint64_t));
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head (&forger, &frame, 0);
        for (const auto& bytes : pendingMidi)
        {
            // Every event is stamped frame 0. MIDI goes in before the objects, each kind in the
            // order it was queued, and equal stamps keep the sequence in valid time order.
            lv2_atom_forge_frame_time (&forger, 0);
            lv2_atom_forge_atom (&forger, (uint32_t) bytes.size(), urids.map (LV2_MIDI__MidiEvent));
            lv2_atom_forge_write (&forger, bytes.data(), (uint32_t) bytes.size());
        }
        for (const auto& fill : pendingObjects)
        {
            lv2_atom_forge_frame_time (&forger, 0);
            fill (forger);
        }
        lv2_atom_forge_pop (&forger, &frame);
        // Cleared once written, so each message is delivered in one block and not repeated.
        pendingMidi.clear();
        pendingObjects.clear();

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (outBuffer.data());
        // Before a run, an atom output port tells the plug-in its room: a Chunk whose size is the
        // space after the header, here 65536 - 8 = 65528 bytes. It is set again for each block
        // because the plug-in overwrites the header with its own sequence.
        out->atom.size = (uint32_t) (outBuffer.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        out->atom.type = urids.map (LV2_ATOM__Chunk);
        // numSamples must not exceed maxBlock, the length of the connected audio buffers.
        lilv_instance_run (instance, (uint32_t) numSamples);
    }

    void midi (std::vector<uint8_t> bytes) { pendingMidi.push_back (std::move (bytes)); }

    /** A patch:Set of a parameter (its property URI) to a float, as a host would send it. */
    void patchSet (const std::string& property, float value)
    {
        // Queued as a function because the forge has a buffer to write to only inside block(). The
        // property and value are captured by copy, so the caller's string may be gone by then.
        pendingObjects.push_back ([this, property, value] (LV2_Atom_Forge& forge)
        {
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_object (&forge, &frame, 0, urids.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__property));
            lv2_atom_forge_urid (&forge, urids.map (property.c_str()));
            lv2_atom_forge_key (&forge, urids.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &frame);
        });
    }

    // Channels count the audio inputs in port order. The vector is the connected buffer itself:
    // change its samples, but do not grow it beyond maxBlock, or the plug-in keeps a pointer to
    // the old storage.
    std::vector<float>& input (int channel) { return audio[audioIns.at ((size_t) channel)]; }
    const std::vector<float>& output (int channel) { return audio[audioOuts.at ((size_t) channel)]; }

    // State --------------------------------------------------------------------------
    /** The state interface's save into a set of properties (the plug-in's own calls). */
    StateProperties saveProperties()
    {
        // Stays empty when the plug-in has no state interface. The status of the save is not
        // passed on, so callers judge by the properties they get.
        StateProperties props;
        if (auto* iface = stateInterface())
            iface->save (lilv_instance_get_handle (instance), StateProperties::store, &props, LV2_STATE_IS_POD, features());
        return props;
    }

    LV2_State_Status restoreProperties (StateProperties& props)
    {
        auto* iface = stateInterface();
        return iface == nullptr ? LV2_STATE_ERR_UNKNOWN
                                : iface->restore (lilv_instance_get_handle (instance), StateProperties::retrieve, &props, 0, features());
    }

    /** The plug-in's XML document as it saves it now. */
    std::string document()
    {
        auto props = saveProperties();
        // The document is stored as text under the plug-in's URI plus ":StateString", and is
        // decoded in two steps: text to bytes, then bytes to XML. A missing property gives an
        // empty string.
        const auto it = props.values.find (urids.map ((pluginUriOf() + ":StateString").c_str()));
        if (it == props.values.end())
            return {};
        return documentOf (fromJuceBase64 (it->second.bytes.c_str()));
    }

    /** A parameter as the plug-in plays and saves it. */
    float plays (const std::string& id) { return documentValue (document(), id).value_or (-12345.0f); }

    /** A session as a host writes it: the port values and the plug-in's state, through lilv. */
    std::string saveSession()
    {
        // lilv asks getPortValue() for the port values and calls the plug-in's own save for the
        // rest. No directories are given, so the session is held in the returned text alone.
        auto* state = lilv_state_new_from_instance (plugin, instance, &urids.mapFeature, nullptr, nullptr, nullptr, nullptr,
                                                   getPortValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, features());
        char* text = lilv_state_to_string (world, &urids.mapFeature, &urids.unmapFeature, state, "urn:vorlane:session", nullptr);
        std::string result = text != nullptr ? text : "";
        lilv_free (text);
        lilv_state_free (state);
        return result;
    }

    /** Opens a session: the host's port values and the plug-in's state, in either order. */
    bool loadSession (const std::string& text, bool portsFirst)
    {
        auto* state = lilv_state_new_from_string (world, &urids.mapFeature, text.c_str());
        if (state == nullptr)
            return false;
        // setPortValue() merely changes the connected floats; no cycle runs here. With ports
        // first, the plug-in's restore can already see the session's values through its pointers;
        // otherwise it restores while the ports still hold the old ones.
        if (portsFirst)
            lilv_state_emit_port_values (state, setPortValue, this);
        // The port setter is left null because the port values are emitted separately, which is
        // what makes the order selectable.
        lilv_state_restore (state, instance, nullptr, nullptr, 0, features());
        if (! portsFirst)
            lilv_state_emit_port_values (state, setPortValue, this);
        lilv_state_free (state);
        return true;
    }

    // Editor -------------------------------------------------------------------------
    /** Opens the plug-in's editor in a window of this host (needs an X server). */
    bool openEditor()
    {
        if (display == nullptr)
            display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 700, 400, 0, 0, 0);
        XMapWindow (display, window);
        // Sends the requests to the X server now, so the window exists for code that reaches it
        // through another connection.
        XFlush (display);

        auto* uis = lilv_plugin_get_uis (plugin);
        const LilvUI* ui = nullptr;
        LILV_FOREACH (uis, i, uis)
            ui = lilv_uis_get (uis, i);
        if (ui == nullptr)
            return false;

        // dlopen takes a path, while lilv gives a file URI; the parsed path is allocated by lilv
        // and freed after loading.
        char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);
        library = dlopen (path, RTLD_NOW);
        lilv_free (path);
        // Each lookup that fails leaves a null that the next one passes on, so a single test below
        // covers a library that did not load, a missing entry point and a missing descriptor.
        auto* getDescriptor = library != nullptr ? reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")) : nullptr;
        uiDescriptor = getDescriptor != nullptr ? getDescriptor (0) : nullptr;
        if (uiDescriptor == nullptr)
            return false;

        // The store is filled completely before pointers to its elements are taken, as a later
        // reallocation would invalidate them. The options are the same array the instance was
        // given.
        uiFeatureStore = { { LV2_URID__map, &urids.mapFeature }, { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance) },
                           { LV2_UI__parent, (void*) (uintptr_t) window }, { LV2_OPTIONS__options, instanceFeatures->options.data() } };
        uiFeatures.clear();
        for (auto& f : uiFeatureStore)
            uiFeatures.push_back (&f);
        // LV2 feature arrays end with a null pointer.
        uiFeatures.push_back (nullptr);

        LV2UI_Widget widget = nullptr;
        uiHandle = uiDescriptor->instantiate (uiDescriptor, lilv_node_as_uri (lilv_plugin_get_uri (plugin)), "", writeFromEditor, this,
                                              &widget, uiFeatures.data());
        auto* idleInterface = static_cast<const LV2UI_Idle_Interface*> (uiDescriptor->extension_data (LV2_UI__idleInterface));
        idleFn = idleInterface != nullptr ? idleInterface->idle : nullptr;
        // An editor without the idle interface counts as not opened, because idle() is how this
        // host gives it time to run.
        return uiHandle != nullptr && idleFn != nullptr;
    }

    void idle()
    {
        if (uiHandle != nullptr)
            idleFn (uiHandle);
    }

    void closeEditor()
    {
        // Cleanup runs code from the library, so it comes before dlclose, and the parent window
        // outlives the editor inside it. Handles are reset, so a second call, such as the
        // destructor's, does nothing. Queued writes are kept and can still be applied after the
        // editor has closed.
        if (uiHandle != nullptr)
            uiDescriptor->cleanup (uiHandle);
        uiHandle = nullptr;
        if (library != nullptr)
            dlclose (library);
        library = nullptr;
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
        display = nullptr;
    }

    bool editorOpen() const { return uiHandle != nullptr; }

    /** The editor's port writes not yet applied (port index, value), oldest first. */
    std::deque<std::pair<uint32_t, float>> editorWrites;

    // Applies at most count writes, oldest first. With 500 and then 9000 queued for one port, a
    // count of 1 leaves the port at 500 and the 9000 still waiting.
    void applyEditorWrites (size_t count = SIZE_MAX)
    {
        const std::lock_guard<std::mutex> lock (writesMutex);
        for (; count > 0 && ! editorWrites.empty(); --count)
        {
            controls.at (editorWrites.front().first) = editorWrites.front().second;
            editorWrites.pop_front();
        }
    }

    size_t numEditorWrites()
    {
        const std::lock_guard<std::mutex> lock (writesMutex);
        return editorWrites.size();
    }

    std::string pluginUriOf() const { return lilv_node_as_uri (lilv_plugin_get_uri (plugin)); }

    /** The features the bundle lists as required, and as optional. */
    std::vector<std::string> requiredFeatures() const { return uris (lilv_plugin_get_required_features (plugin)); }
    std::vector<std::string> optionalFeatures() const { return uris (lilv_plugin_get_optional_features (plugin)); }

    // Declared before the features and the forge, which are built from it, so it is constructed
    // first and destroyed after them.
    UridMap urids;
    const double sampleRate;
    const int maxBlock;

private:
    static std::vector<std::string> uris (LilvNodes* nodes)
    {
        std::vector<std::string> result;
        LILV_FOREACH (nodes, i, nodes)
            result.emplace_back (lilv_node_as_uri (lilv_nodes_get (nodes, i)));
        // The node collection belongs to the caller, so it is freed here once the strings are
        // copied out.
        lilv_nodes_free (nodes);
        return result;
    }

    const LV2_State_Interface* stateInterface() const
    {
        return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    static const void* getPortValue (const char* symbol, void* user, uint32_t* size, uint32_t* type)
    {
        auto* self = static_cast<Host*> (user);
        const auto it = self->defaults.find (symbol);
        // Output ports such as the latency are not in defaults; returning null keeps them out of
        // the session.
        if (it == self->defaults.end())
            return nullptr;
        *size = sizeof (float);
        *type = self->urids.map (LV2_ATOM__Float);
        return &self->controls[self->symbols[symbol]];
    }

    static void setPortValue (const char* symbol, void* user, const void* value, uint32_t size, uint32_t type)
    {
        auto* self = static_cast<Host*> (user);
        // A symbol this plug-in lacks, or a value that is not a 4-byte atom:Float, is ignored and
        // the port keeps what it had.
        if (self->symbols.count (symbol) != 0 && size == sizeof (float) && type == self->urids.map (LV2_ATOM__Float))
            std::memcpy (&self->controls[self->symbols[symbol]], value, sizeof (float));
    }

    static void writeFromEditor (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer)
    {
        auto* self = static_cast<Host*> (controller);
        // Protocol 0 is LV2's plain float write to a control port; anything else is dropped. The
        // write is queued and not applied, so the test decides when it reaches the port.
        if (protocol == 0 && size == sizeof (float))
        {
            float value;
            std::memcpy (&value, buffer, sizeof (float));
            const std::lock_guard<std::mutex> lock (self->writesMutex);
            self->editorWrites.emplace_back (port, value);
        }
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    std::unique_ptr<InstanceFeatures> instanceFeatures;
    const LV2_Feature* const* features() const { return instanceFeatures->get(); }
    std::vector<LV2_Feature> uiFeatureStore;
    std::vector<const LV2_Feature*> uiFeatures;
    std::vector<float> controls;
    std::vector<std::vector<float>> audio;
    std::vector<uint32_t> audioIns, audioOuts;
    uint32_t atomIn = 0, atomOut = 0;
    std::map<std::string, uint32_t> symbols;
    std::map<std::string, float> defaults;
    // 64-bit words give the 8-byte alignment that atoms need. Each buffer holds 8192 * 8 = 65536
    // bytes and stays at this size, because the ports point into it.
    std::vector<uint64_t> inBuffer = std::vector<uint64_t> (8192), outBuffer = std::vector<uint64_t> (8192);
    LV2_Atom_Forge forger = [this] { LV2_Atom_Forge f; lv2_atom_forge_init (&f, &urids.mapFeature); return f; }();
    std::vector<std::vector<uint8_t>> pendingMidi;
    std::vector<std::function<void (LV2_Atom_Forge&)>> pendingObjects;

    Display* display = nullptr;
    Window window = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* uiDescriptor = nullptr;
    LV2UI_Handle uiHandle = nullptr;
    int (*idleFn) (LV2UI_Handle) = nullptr;
    // Guards the queue of editor writes, not the control values themselves.
    std::mutex writesMutex;
};

} // namespace vorlane::lv2host
