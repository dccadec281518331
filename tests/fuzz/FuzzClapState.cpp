// The CLAP adapter's state load, through the host's streams as any host may
// drive them: the built .clap loaded as a host loads it.
//
// Input: [read size][write size][the state bytes...]. Each stream call moves at
// most 1 + (size byte % 64) bytes, or as many as asked when the byte is 0; a
// read size byte of 255 makes the stream fail (-1) halfway through the bytes.
#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <clap/ext/state.h>

#include <dlfcn.h>

#include "SavedParameters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "clapstate: %s\n", what);
    std::abort();
}

struct Stream
{
    const uint8_t* data = nullptr;
    size_t size = 0, position = 0, chunk = SIZE_MAX, failAt = SIZE_MAX;
    std::vector<uint8_t> written;

    static int64_t read (const clap_istream_t* s, void* buffer, uint64_t asked)
    {
        auto& self = *static_cast<Stream*> (s->ctx);
        if (self.position >= self.failAt)
            return -1;
        const auto n = std::min<size_t> ({ (size_t) asked, self.chunk, self.size - self.position });
        std::memcpy (buffer, self.data + self.position, n);
        self.position += n;
        return (int64_t) n;
    }

    static int64_t write (const clap_ostream_t* s, const void* buffer, uint64_t size)
    {
        auto& self = *static_cast<Stream*> (s->ctx);
        const auto n = std::min<size_t> ((size_t) size, self.chunk);
        const auto* bytes = static_cast<const uint8_t*> (buffer);
        self.written.insert (self.written.end(), bytes, bytes + n);
        return (int64_t) n;
    }
};

size_t chunkFor (uint8_t selector)
{
    return selector == 0 ? SIZE_MAX : 1 + selector % 64;
}

struct Plugin
{
    Plugin()
    {
        auto* library = dlopen (VORLANE_CLAP_FILE, RTLD_NOW);
        entry = library != nullptr ? static_cast<const clap_plugin_entry_t*> (dlsym (library, "clap_entry")) : nullptr;
        if (entry == nullptr || ! entry->init (VORLANE_CLAP_FILE))
            fail (dlerror());
        const auto* factory = static_cast<const clap_plugin_factory_t*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
        host.clap_version = CLAP_VERSION;
        host.name = host.vendor = host.url = host.version = "fuzz";
        host.get_extension = [] (const clap_host_t*, const char*) -> const void* { return nullptr; };
        host.request_restart = host.request_process = host.request_callback = [] (const clap_host_t*) {};
        plugin = factory->create_plugin (factory, &host, factory->get_plugin_descriptor (factory, 0)->id);
        if (plugin == nullptr || ! plugin->init (plugin))
            fail ("no instance");
        state = static_cast<const clap_plugin_state_t*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        if (state == nullptr)
            fail ("no state extension");
    }

    std::vector<uint8_t> save (size_t chunk) const
    {
        Stream s;
        s.chunk = chunk;
        const clap_ostream_t out { &s, Stream::write };
        if (! state->save (plugin, &out))
            fail ("save failed");
        return s.written;
    }

    bool load (const uint8_t* data, size_t size, size_t chunk, size_t failAt = SIZE_MAX) const
    {
        Stream s;
        s.data = data;
        s.size = size;
        s.chunk = chunk;
        s.failAt = failAt;
        const clap_istream_t in { &s, Stream::read };
        return state->load (plugin, &in);
    }

    const clap_plugin_entry_t* entry = nullptr;
    clap_host_t host {};
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_state_t* state = nullptr;
};

Plugin& plugin()
{
    static Plugin p;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    auto& p = plugin();
    const auto readChunk = chunkFor (data[0]), writeChunk = chunkFor (data[1]);
    const auto* bytes = data + 2;
    const auto length = size - 2;

    // The bytes as they come, and framed as the plug-in frames its document,
    // so that the XML itself gets explored too.
    std::vector<uint8_t> framed { 'V', 'C', '2', '!' };
    const auto n = (uint32_t) length;
    framed.insert (framed.end(), { (uint8_t) n, (uint8_t) (n >> 8), (uint8_t) (n >> 16), (uint8_t) (n >> 24) });
    framed.insert (framed.end(), bytes, bytes + length);
    framed.push_back (0);

    const bool failing = data[0] == 255;
    const auto before = p.save (SIZE_MAX);
    for (const auto& [block, blockSize] : { std::pair { bytes, length }, std::pair { (const uint8_t*) framed.data(), framed.size() } })
    {
        const bool loaded = p.load (block, blockSize, readChunk, failing ? blockSize / 2 : SIZE_MAX);
        if (failing && loaded)
            fail ("a stream that failed was taken");
        (void) loaded;
    }

    // Whatever was taken, the instance saves a state of numbers, through short
    // writes too, that loads back as itself.
    const auto saved = p.save (writeChunk);
    if (saved != p.save (SIZE_MAX))
        fail ("short writes saved other bytes");
    static const auto parameterIds = parameterIdsIn (std::string (before.begin(), before.end()));
    if (const auto* fault = savedParametersFault (std::string (saved.begin(), saved.end()), parameterIds))
        fail (fault);
    if (! p.load (saved.data(), saved.size(), readChunk) || p.save (SIZE_MAX) != saved)
        fail ("a saved state does not load back as itself");
    if (failing && before != saved)
        fail ("a failed stream changed the state");
    return 0;
}
