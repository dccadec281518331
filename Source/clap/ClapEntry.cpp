// The module's entry point and its one plug-in factory.

#include <cstring>

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include "CallGuarded.h"
#include "ClapPlugin.h"

namespace
{
using vorlane::callGuarded;
using vorlane::clap::ClapPlugin;

uint32_t pluginCount (const clap_plugin_factory_t*) { return 1; }

const clap_plugin_descriptor_t* pluginDescriptor (const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? &ClapPlugin::descriptor : nullptr;
}

const clap_plugin_t* createPlugin (const clap_plugin_factory_t*, const clap_host_t* host, const char* id)
{
    // Everything is checked before an instance is built, so a refusal leaves nothing to clean up.
    if (host == nullptr || id == nullptr || std::strcmp (id, ClapPlugin::descriptor.id) != 0
        || ! clap_version_is_compatible (host->clap_version))
        return nullptr;

    // The host owns the new instance and gives it back through ClapCallbacks::destroy. The
    // template argument is spelled out because nullptr alone would be deduced as its own type, not
    // as the plug-in pointer.
    return callGuarded<const clap_plugin_t*> (nullptr, [&] { return (new ClapPlugin (host))->getClapPlugin(); });
}

const clap_plugin_factory_t factory { pluginCount, pluginDescriptor, createPlugin };

bool entryInit (const char*) { return true; }
void entryDeinit() {}

const void* getFactory (const char* id)
{
    return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
}
} // namespace

// The host looks this symbol up by its plain name, which extern "C" keeps unmangled.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry { CLAP_VERSION_INIT, entryInit, entryDeinit, getFactory };
