// vorlane-moduleinfo: writes a VST3 bundle's Contents/Resources/moduleinfo.json
// from what the built module's factory reports, as hosts of VST3 SDK 3.7.5 and
// later read it to list the plug-in without loading its library.
//
// usage: vorlane-moduleinfo BUNDLE [OUTPUT]      (OUTPUT "-" prints the JSON)
// No JUCE here: the module is opened as a bare VST3 host opens it.
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

using namespace Steinberg;

namespace
{

std::string jsonString (const char* text)
{
    std::string out = "\"";
    // Read as unsigned, because with a signed char the bytes of non-ASCII characters would be
    // negative and fall under the control character test.
    for (const auto* p = reinterpret_cast<const unsigned char*> (text); *p != 0; ++p)
    {
        if (*p == '"' || *p == '\\')
            out += '\\', out += (char) *p;
        else if (*p < 0x20)
        {
            // An escape takes six characters and the terminator, which fits in eight.
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\u%04x", *p);
            out += escaped;
        }
        else
            out += (char) *p;
    }
    return out + "\"";
}

std::string cidString (const TUID cid)
{
    // A class ID prints as 32 hexadecimal digits, plus the terminator.
    char8 text[33] {};
    FUID::fromTUID (cid).toString (text);
    return text;
}

// Empty parts are dropped: "Fx||Distortion" gives two parts, and an empty text gives none.
std::vector<std::string> split (const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream in (text);
    for (std::string part; std::getline (in, part, separator);)
        if (! part.empty())
            parts.push_back (part);
    return parts;
}

// Flag tests yield integers; the bool parameter turns any non-zero result into true, and the words
// are what JSON requires.
std::string bool_ (bool b) { return b ? "true" : "false"; }

using GetFactory = IPluginFactory* (PLUGIN_API*) ();

/** The module's factory, after its entry function; null with a message on failure. */
IPluginFactory* openFactory (const std::string& bundle, std::string& error)
{
    // Without a separator, find_last_of() gives npos, and adding 1 wraps to 0, so the whole text
    // is the name. For "out/Foo.vst3" the name is "Foo.vst3" and the stem "Foo".
    const auto name = bundle.substr (bundle.find_last_of ("/\\") + 1);
    const auto stem = name.substr (0, name.rfind (".vst3"));
#if defined(_WIN32)
    // On Windows the library inside the bundle carries the bundle's full name, extension included;
    // on Linux it is the stem with ".so".
    const auto library = bundle + "\\Contents\\x86_64-win\\" + name;
    auto* module = LoadLibraryA (library.c_str());
    // The comma expression stores the message first and then returns null; the other failures
    // below do the same.
    if (module == nullptr)
        return error = "cannot load " + library, nullptr;
    // InitDll is optional, so only one that exists and returns false is a failure. It has to run
    // before the factory is asked for.
    auto* entry = reinterpret_cast<bool (*)()> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    if (entry != nullptr && ! entry())
        return error = "InitDll failed", nullptr;
    auto* get = reinterpret_cast<GetFactory> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));
#else
    const auto library = bundle + "/Contents/x86_64-linux/" + stem + ".so";
    // RTLD_NOW resolves all symbols at once, so a missing dependency is reported here with
    // dlerror()'s text instead of failing in a later call.
    auto* module = dlopen (library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return error = "cannot load " + library + ": " + dlerror(), nullptr;
    // Unlike InitDll, ModuleEntry is required, and it is given the handle from dlopen().
    auto* entry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
    if (entry == nullptr || ! entry (module))
        return error = "ModuleEntry missing or failed", nullptr;
    auto* get = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
#endif
    if (get == nullptr)
        return error = "no GetPluginFactory in " + library, nullptr;
    auto* factory = get();
    if (factory == nullptr)
        error = "GetPluginFactory returned nothing";
    return factory;
}

} // namespace

int main (int argc, char* argv[])
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: vorlane-moduleinfo BUNDLE [OUTPUT]   (default BUNDLE/Contents/Resources/moduleinfo.json)\n";
        return 2;
    }
    std::string bundle = argv[1];
    // A trailing separator, as shell completion adds, would leave the bundle name empty. The size
    // test keeps a lone "/" from being emptied.
    while (bundle.size() > 1 && (bundle.back() == '/' || bundle.back() == '\\'))
        bundle.pop_back();
    const auto name = bundle.substr (bundle.find_last_of ("/\\") + 1);

    std::string error;
    auto* factory = openFactory (bundle, error);
    if (factory == nullptr)
    {
        std::cerr << "vorlane-moduleinfo: " << error << "\n";
        return 1;
    }

    PFactoryInfo info;
    factory->getFactoryInfo (&info);
    // Stays null if the factory offers only the first interface; the loop then falls back to the
    // plain class info.
    IPluginFactory2* factory2 = nullptr;
    factory->queryInterface (IPluginFactory2::iid, reinterpret_cast<void**> (&factory2));

    // Filled while the classes are listed but printed before them, which is why the classes are
    // collected in a stream of their own.
    std::string version;
    std::ostringstream classes;
    const auto count = factory->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        PClassInfo2 c;
        if (factory2 == nullptr || factory2->getClassInfo2 (i, &c) != kResultOk)
        {
            PClassInfo plain;
            if (factory->getClassInfo (i, &plain) != kResultOk)
                continue;
            // The plain info has no flags, subcategories, vendor or versions, so these are written
            // as 0 or empty.
            c = PClassInfo2 (plain.cid, plain.cardinality, plain.category, plain.name, 0, "", "", "", "");
        }
        // The module's version is the first non-empty one of an audio effect class; classes of
        // other categories do not set it.
        if (version.empty() && std::string (c.category) == kVstAudioEffectClass)
            version = c.version;

        // Turns "Fx|Distortion" into two quoted entries separated by a comma; no subcategories
        // give an empty array.
        std::string subCategories;
        for (const auto& sub : split (c.subCategories, '|'))
            subCategories += (subCategories.empty() ? "" : ", ") + jsonString (sub.c_str());

        classes << (i == 0 ? "" : ",\n")
                << "    {\n"
                << "      \"CID\": " << jsonString (cidString (c.cid).c_str()) << ",\n"
                << "      \"Category\": " << jsonString (c.category) << ",\n"
                << "      \"Name\": " << jsonString (c.name) << ",\n"
                << "      \"Vendor\": " << jsonString (c.vendor) << ",\n"
                << "      \"Version\": " << jsonString (c.version) << ",\n"
                << "      \"SDKVersion\": " << jsonString (c.sdkVersion) << ",\n"
                << "      \"Sub Categories\": [" << subCategories << "],\n"
                << "      \"Class Flags\": " << c.classFlags << ",\n"
                << "      \"Cardinality\": " << c.cardinality << ",\n"
                << "      \"Snapshots\": []\n"
                << "    }";
    }
    // queryInterface() added a reference for this pointer, which is given back once the class loop
    // no longer needs it.
    if (factory2 != nullptr)
        factory2->release();

    std::ostringstream json;
    json << "{\n"
         << "  \"Name\": " << jsonString (name.substr (0, name.rfind (".vst3")).c_str()) << ",\n"
         << "  \"Version\": " << jsonString (version.c_str()) << ",\n"
         << "  \"Factory Info\": {\n"
         << "    \"Vendor\": " << jsonString (info.vendor) << ",\n"
         << "    \"URL\": " << jsonString (info.url) << ",\n"
         << "    \"E-Mail\": " << jsonString (info.email) << ",\n"
         << "    \"Flags\": {\n"
         << "      \"Unicode\": " << bool_ (info.flags & PFactoryInfo::kUnicode) << ",\n"
         << "      \"Classes Discardable\": " << bool_ (info.flags & PFactoryInfo::kClassesDiscardable) << ",\n"
         << "      \"Component Non Discardable\": " << bool_ (info.flags & PFactoryInfo::kComponentNonDiscardable) << "\n"
         << "    }\n"
         << "  },\n"
         << "  \"Compatibility\": [],\n"
         << "  \"Classes\": [\n" << classes.str() << "\n  ]\n"
         << "}\n";

    const std::string output = argc == 3 ? argv[2] : bundle + "/Contents/Resources/moduleinfo.json";
    if (output == "-")
    {
        std::cout << json.str();
        return 0;
    }
    // Binary mode keeps the line ends as "\n" on Windows too. The stream does not create folders,
    // so the target folder must exist.
    std::ofstream file (output, std::ios::binary);
    file << json.str();
    // A failed open leaves the stream in a failed state, so this one test covers opening, writing
    // and flushing.
    if (! file.flush())
    {
        std::cerr << "vorlane-moduleinfo: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
