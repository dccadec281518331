#pragma once

// What an LV2 host keeps of the plug-in's state, without lilv or JUCE: URIDs, state
// properties with the store and retrieve functions over them, and the plug-in's own
// forms (JUCE's base64, the framed XML document). Shared by the lilv test host and
// the LV2 state fuzz target.

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::lv2host
{

/** URIDs for the plug-in and the host, from any thread. */
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto [it, added] = ids.emplace (uri, (LV2_URID) (uris.size() + 1));
        if (added)
            uris.push_back (uri);
        return it->second;
    }

    const char* unmap (LV2_URID id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*> (h)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*> (h)->unmap (id); } };

private:
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    std::deque<std::string> uris;
};

/** JUCE's base64 form of a memory block ("size.chars", its own alphabet, bits low first). */
inline const char* juceBase64Alphabet() { return ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"; }

inline std::string toJuceBase64 (const std::string& bytes)
{
    std::string out = std::to_string (bytes.size()) + ".";
    uint32_t acc = 0;
    int bits = 0;
    for (const unsigned char c : bytes)
    {
        acc |= (uint32_t) c << bits;
        bits += 8;
        for (; bits >= 6; bits -= 6, acc >>= 6)
            out += juceBase64Alphabet()[acc & 63];
    }
    if (bits > 0)
        out += juceBase64Alphabet()[acc & 63];
    return out;
}

inline std::string fromJuceBase64 (const std::string& text)
{
    const auto dot = text.find ('.');
    const auto size = (size_t) std::stoul (text.substr (0, dot));
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = dot + 1; i < text.size() && out.size() < size; ++i)
    {
        acc |= (uint32_t) (std::strchr (juceBase64Alphabet(), text[i]) - juceBase64Alphabet()) << bits;
        bits += 6;
        for (; bits >= 8 && out.size() < size; bits -= 8, acc >>= 8)
            out += (char) (acc & 0xff);
    }
    return out;
}

/** The plug-in's XML document inside its state block ("VC2!", length, text, NUL), and back. */
inline std::string documentOf (const std::string& block) { return block.size() > 9 ? block.substr (8, block.size() - 9) : std::string(); }

inline std::string blockOf (const std::string& xml)
{
    std::string block = "VC2!";
    const auto n = (uint32_t) xml.size() + 1;
    for (int i = 0; i < 4; ++i)
        block += (char) ((n >> (8 * i)) & 0xff);
    return block + xml + '\0';
}

/** A PARAM element's value in the plug-in's document. */
inline std::optional<float> documentValue (const std::string& xml, const std::string& id)
{
    const auto at = xml.find ("id=\"" + id + "\"");
    if (at == std::string::npos)
        return std::nullopt;
    const auto value = xml.find ("value=\"", at);
    return std::stof (xml.substr (value + 7));
}

/** What a host offers an instance beside urid:map, and the form of its largest block. */
struct FeatureSet
{
    /** The bufs:maxBlockLength option: absent, or of this type and size. */
    enum class BlockLength { int32, missing, int64AsInt, int64AsLong, float32, zero, negative };

    bool options = true, boundedBlockLength = true;
    bool audacity = false;   // Audacity 3.2.4's set: its other features, and every option 8 bytes
    BlockLength blockLength = BlockLength::int32;
    bool nothing = false;    // a null feature array, as Debian's lv2apply passes

    static FeatureSet mapOnly() { return { false, false, false, BlockLength::missing }; }
    static FeatureSet none() { return { false, false, false, BlockLength::missing, true }; }
    static FeatureSet audacityWith (BlockLength b) { return { true, true, true, b }; }
};

/** The features a host hands an instance (see FeatureSet; by default the URID map
    and unmap, the options with the largest block as a 4-byte atom:Int, and bounded
    block lengths). They point into the object, which therefore stays where it is made. */
struct InstanceFeatures
{
    InstanceFeatures (UridMap& urids, int32_t maxBlock, FeatureSet set = {})
        : nothing (set.nothing), blockLength (maxBlock)
    {
        using B = FeatureSet::BlockLength;
        const auto intType = urids.map (LV2_ATOM__Int), longType = urids.map (LV2_ATOM__Long);
        const auto option = [&] (const char* key, uint32_t size, LV2_URID type, const void* value)
        {
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, urids.map (key), size, type, value });
        };
        // Audacity gives its sizes as atom:Int of 8 bytes, and min/nominal/sequence sizes too.
        const auto wideInt = [&] (const char* key, const int64_t& value) { option (key, sizeof (int64_t), intType, &value); };

        if (set.audacity)
        {
            wideInt (LV2_BUF_SIZE__sequenceSize, sequenceSize);
            wideInt (LV2_BUF_SIZE__minBlockLength, minBlockLength);
        }
        switch (set.blockLength)
        {
            case B::int32: option (LV2_BUF_SIZE__maxBlockLength, sizeof (int32_t), intType, &blockLength); break;
            case B::missing: break;
            case B::int64AsInt: wideInt (LV2_BUF_SIZE__maxBlockLength, wideBlockLength); break;
            case B::int64AsLong: option (LV2_BUF_SIZE__maxBlockLength, sizeof (int64_t), longType, &wideBlockLength); break;
            case B::float32: option (LV2_BUF_SIZE__maxBlockLength, sizeof (float), urids.map (LV2_ATOM__Float), &floatBlockLength); break;
            case B::zero: option (LV2_BUF_SIZE__maxBlockLength, sizeof (int32_t), intType, &zeroLength); break;
            case B::negative: option (LV2_BUF_SIZE__maxBlockLength, sizeof (int64_t), longType, &negativeLength); break;
        }
        if (set.audacity)
        {
            wideInt (LV2_BUF_SIZE__nominalBlockLength, wideBlockLength);
            option ("http://lv2plug.in/ns/ext/parameters#sampleRate", sizeof (float), urids.map (LV2_ATOM__Float), &sampleRate);
        }
        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });

        if (set.audacity)
            for (const char* uri : { "http://lv2plug.in/ns/extensions/ui#noUserResize", "http://lv2plug.in/ns/extensions/ui#fixedSize",
                                     "http://lv2plug.in/ns/extensions/ui#idleInterface", "http://lv2plug.in/ns/extensions/ui#makeResident",
                                     LV2_BUF_SIZE__fixedBlockLength })
                store.push_back ({ uri, nullptr });
        store.push_back ({ LV2_URID__map, &urids.mapFeature });
        if (set.options || set.audacity)
            store.push_back ({ LV2_URID__unmap, &urids.unmapFeature });
        if (set.options)
            store.push_back ({ LV2_OPTIONS__options, options.data() });
        if (set.boundedBlockLength)
            store.push_back ({ LV2_BUF_SIZE__boundedBlockLength, nullptr });
        for (auto& f : store)
            features.push_back (&f);
        features.push_back (nullptr);
    }

    InstanceFeatures (const InstanceFeatures&) = delete;
    InstanceFeatures& operator= (const InstanceFeatures&) = delete;

    const LV2_Feature* const* get() const { return nothing ? nullptr : features.data(); }

    bool nothing = false;
    int32_t blockLength;
    int64_t wideBlockLength = blockLength, sequenceSize = 8192, minBlockLength = 1;
    int32_t zeroLength = 0;
    int64_t negativeLength = -1;
    float floatBlockLength = (float) blockLength, sampleRate = 48000.0f;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> store;
    std::vector<const LV2_Feature*> features;
};

/** A set of state properties, as a host keeps them (and the store/retrieve functions over it). */
struct StateProperties
{
    struct Value { std::string bytes; LV2_URID type; uint32_t flags; };
    std::map<LV2_URID, Value> values;

    static LV2_State_Status store (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags)
    {
        static_cast<StateProperties*> (h)->values[key] = { std::string (static_cast<const char*> (value), size), type, flags };
        return LV2_STATE_SUCCESS;
    }

    static const void* retrieve (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& values = static_cast<StateProperties*> (h)->values;
        const auto it = values.find (key);
        if (it == values.end())
            return nullptr;
        *size = it->second.bytes.size();
        *type = it->second.type;
        *flags = it->second.flags;
        return it->second.bytes.data();
    }
};

} // namespace vorlane::lv2host
