// The LV2 wrapper's state restore with arbitrary property values, as a damaged or
// hand-edited session hands them over: the built LV2 is loaded as a host loads it.
//
// Input: a list of properties, each [key][type][length: 2 bytes, little-endian][bytes].
// key: 0 the state string, 1 the program, 2 the port-value record, 3 a preset's name,
//      else an unknown key.
// type: 0 atom:String, 1 atom:Int, 2 atom:Vector, 3 atom:Chunk, 4 atom:Float,
//       5 the bytes as a state block (framed XML) in JUCE's base64, as an atom:String,
//       6 the bytes as the body of an atom:Vector of atom:Float;
//       any other value is used as the type's URID itself.
#include "../host/Lv2State.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>

#include <dlfcn.h>

#include "SavedParameters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace vorlane::lv2host;

[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "lv2state: %s\n", what);
    std::abort();
}

struct Plugin
{
    Plugin()
    {
        auto* library = dlopen (VORLANE_LV2_BINARY, RTLD_NOW);
        auto* getDescriptor = library != nullptr ? reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor")) : nullptr;
        descriptor = getDescriptor != nullptr ? getDescriptor (0) : nullptr;
        if (descriptor == nullptr)
            fail (dlerror());

        handle = descriptor->instantiate (descriptor, 48000.0, VORLANE_LV2_BUNDLE, features.get());
        state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        if (handle == nullptr || state == nullptr)
            fail ("no instance or no state interface");
    }

    std::string uri (const char* suffix) const { return std::string (descriptor->URI) + suffix; }

    UridMap urids;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    const LV2_State_Interface* state = nullptr;
    InstanceFeatures features { urids, 512 };
};

Plugin& plugin()
{
    static Plugin p;
    return p;
}

/** The state string a save gives, as its document. */
std::string savedDocument (Plugin& p, LV2_URID stateKey)
{
    StateProperties saved;
    if (p.state->save (p.handle, StateProperties::store, &saved, LV2_STATE_IS_POD, p.features.get()) != LV2_STATE_SUCCESS)
        fail ("save failed");
    const auto it = saved.values.find (stateKey);
    if (it == saved.values.end())
        fail ("no state string saved");
    return documentOf (fromJuceBase64 (it->second.bytes.c_str()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = plugin();
    const auto stateKey = p.urids.map (p.uri (":StateString").c_str());

    // The plug-in's parameters: those a fresh instance saves.
    static const auto parameterIds = parameterIdsIn (savedDocument (p, stateKey));

    const LV2_URID keys[] = { p.urids.map (p.uri (":StateString").c_str()), p.urids.map (p.uri (":Program").c_str()),
                              p.urids.map (p.uri (":PortValues").c_str()), p.urids.map (p.uri (":PresetName").c_str()),
                              p.urids.map (p.uri (":Unknown").c_str()) };
    const LV2_URID types[] = { p.urids.map (LV2_ATOM__String), p.urids.map (LV2_ATOM__Int), p.urids.map (LV2_ATOM__Vector),
                               p.urids.map (LV2_ATOM__Chunk), p.urids.map (LV2_ATOM__Float) };

    StateProperties props;
    for (size_t at = 0; at + 4 <= size;)
    {
        const auto key = keys[data[at] % 5];
        const auto typeSelector = data[at + 1];
        const auto length = std::min ((size_t) (data[at + 2] | data[at + 3] << 8), size - at - 4);
        std::string bytes (reinterpret_cast<const char*> (data + at + 4), length);
        at += 4 + length;

        if (typeSelector == 5)
        {
            props.values[key] = { toJuceBase64 (blockOf (bytes)) + '\0', types[0], 0 };
        }
        else if (typeSelector == 6)
        {
            const LV2_Atom_Vector_Body header { (uint32_t) sizeof (float), types[4] };
            props.values[key] = { std::string (reinterpret_cast<const char*> (&header), sizeof (header)) + bytes, types[2], 0 };
        }
        else
            props.values[key] = { bytes, typeSelector < 5 ? types[typeSelector] : (LV2_URID) typeSelector, 0 };
    }

    p.state->restore (p.handle, StateProperties::retrieve, &props, 0, p.features.get());

    // Whatever was restored, the instance saves a state in which every parameter's value
    // is a number.
    if (const auto* fault = savedParametersFault (savedDocument (p, stateKey), parameterIds))
        fail (fault);
    return 0;
}
