// The bundle as a host's generic panel and preset browser read it, through Debian's
// lilv: every parameter port's properties, unit, range and scale points against the
// parameter table (switches toggled, choices enumerated under their value names, whole
// numbers integer, the knob's log hint, Hz / % / dB), the plug-in's classes, and a
// preset list of the factory bank alone, found from the plug-in's own entry.
#include <lilv/lilv.h>
#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>
#include <lv2/presets/presets.h>
#include <lv2/units/units.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Only an unset variable gives the fallback: one set to an empty string comes back as "", because
// the test is for a null pointer alone. The fallback must not be null, since a std::string is
// built from it.
std::string env (const char* name, const char* fallback)
{
    const char* value = std::getenv (name);
    return value != nullptr ? value : fallback;
}

// Bits to be combined in Expected::properties, so each value is a distinct power of two: integer |
// logarithmic is 10, and masking with either flag still finds it.
enum Property { toggled = 1, integer = 2, enumeration = 4, logarithmic = 8 };

// One row of the table. Rows are filled by position, so a change in the order of the members
// changes what each number in expectedPorts() means.
struct Expected
{
    float minimum, maximum;
    // The exact set of Property bits: a bit left out claims that the port does not have that
    // property.
    int properties;
    const char* unit; // a units: term, or "" for none
    std::vector<std::string> names; // the scale points' labels, at values 0, 1, 2, ...
};

// The position is the port value, so the order matters: "SAW UP" is 2, and the seven names cover
// the range 0 to 6.
const std::vector<std::string> waves { "SINE", "SQUARE", "SAW UP", "SAW DOWN", "TRIANGLE", "RANDOM", "SMOOTH RANDOM" };
// Twenty-two names for the values 0 to 21, in value order; "1/4" is 11.
const std::vector<std::string> syncedRates { "8 BARS", "6 BARS", "4 BARS", "3 BARS", "2 BARS", "1 BAR", "1/2d", "2/3",
                                             "1/2", "1/4d", "1/3", "1/4", "1/8d", "1/8", "1/16d", "1/16", "1/32d",
                                             "1/32", "1/64d", "1/64", "1/128d", "1/128" };

/** The parameter table as a host should see it. */
const std::map<std::string, Expected>& expectedPorts()
{
    // Built on the first call and shared after it. The port test compares an iterator from one
    // call with end() from another, which needs both to come from the same map.
    static const std::map<std::string, Expected> table {
        { "filter_cutoff",           { 80, 11000, integer | logarithmic, "hz", {} } },
        { "filter_resonance",        { 0, 100, 0, "pc", {} } },
        { "filter_cutoff_mod_depth", { 0, 100, 0, "pc", {} } },
        { "lfo_rate",                { 0.001f, 20, 0, "hz", {} } },
        { "lfo_high_rate",           { 20, 1000, integer, "hz", {} } },
        { "lfo_high_rate_mode",      { 0, 1, toggled | integer, "", {} } },
        { "lfo_wave",                { 0, 6, integer | enumeration, "", waves } },
        { "lpf_gain",                { -70, 0, 0, "db", {} } },
        { "hpf_gain",                { -70, 0, 0, "db", {} } },
        { "bpf_gain",                { -70, 0, 0, "db", {} } },
        { "notch_gain",              { -70, 0, 0, "db", {} } },
        { "lfo_sync",                { 0, 1, toggled | integer, "", {} } },
        { "lfo_synced_rate",         { 0, 21, integer | enumeration, "", syncedRates } },
        { "drive",                   { 0, 100, 0, "pc", {} } },
        { "shape",                   { 0, 100, 0, "pc", {} } },
        { "feedback",                { 0, 100, 0, "pc", {} } },
        { "filter_post",             { 0, 1, integer | enumeration, "", { "PRE", "POST" } } },
        { "out_gain",                { -70, 6, 0, "db", {} } },
        { "dry_wet",                 { 0, 100, 0, "pc", {} } },
        { "filter_active",           { 0, 1, toggled | integer, "", {} } },
        { "distortion_active",       { 0, 1, toggled | integer, "", {} } },
    };
    return table;
}

/** The built bundle loaded alone into a world of its own, as a host reads it. */
class Bundle
{
public:
    // Loads this one bundle instead of all that are installed, so another copy on the machine
    // cannot answer for it. If the URI is not found, plugin stays null, which each test asserts
    // against before going on.
    Bundle()
    {
        world = lilv_world_new();
        // The closing slash marks the path as a directory: lilv expects a bundle URI to end in
        // one.
        auto* bundleUri = lilv_new_file_uri (world, nullptr, (env ("VORLANE_LV2_BUNDLE", VORLANE_LV2_BUNDLE) + "/").c_str());
        lilv_world_load_bundle (world, bundleUri);
        lilv_node_free (bundleUri);
        auto* uri = uri_ (env ("VORLANE_LV2_URI", ""));
        // The plugin belongs to the world, so it is not freed here and must not be used after the
        // world is gone. The URI node is only needed for the lookup.
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
    }

    // The nodes were created from the world, so they are freed before it.
    ~Bundle()
    {
        for (auto* node : nodes)
            lilv_node_free (node);
        lilv_world_free (world);
    }

    /** A node kept until the bundle goes. */
    const LilvNode* uri (const std::string& text) { return nodes.emplace_back (uri_ (text)); }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;

private:
    // The caller owns the returned node. The constructor frees its own; uri() hands it to the list
    // that the destructor frees.
    LilvNode* uri_ (const std::string& text) { return lilv_new_uri (world, text.c_str()); }
    std::vector<LilvNode*> nodes;
};

// A missing value becomes a number below every minimum in the table (the lowest is -70), so an
// absent limit or default fails its check instead of being read through a null pointer.
float number (const LilvNode* node) { return node != nullptr ? lilv_node_as_float (node) : -12345.0f; }

// Checks both ways: each control input must have a row in the table, and the count at the end
// catches rows that no port matched.
TEST (Lv2Metadata, EveryParameterPortDescribesItsValuesAsThePluginShowsThem)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    const std::vector<std::pair<Property, std::string>> properties {
        { toggled, LV2_CORE__toggled }, { integer, LV2_CORE__integer },
        { enumeration, LV2_CORE__enumeration }, { logarithmic, LV2_PORT_PROPS__logarithmic } };
    // Control inputs that are not in the parameter table. Without this list, one of them would
    // stop the test at the table lookup.
    const std::set<std::string> hostPorts { "latency", "freeWheeling", "enabled" };
    auto* control = bundle.uri (LV2_CORE__ControlPort);
    auto* input = bundle.uri (LV2_CORE__InputPort);
    auto* unitKey = bundle.uri (LV2_UNITS__unit);

    std::set<std::string> seen;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (bundle.plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (bundle.plugin, i);
        // A port must be both control and input, which leaves out audio ports and control outputs.
        if (! lilv_port_is_a (bundle.plugin, port, control) || ! lilv_port_is_a (bundle.plugin, port, input))
            continue;

        const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (bundle.plugin, port));
        if (hostPorts.count (symbol) != 0)
            continue;

        SCOPED_TRACE (symbol);
        const auto expected = expectedPorts().find (symbol);
        ASSERT_NE (expected, expectedPorts().end()) << "a port the table does not hold";
        const auto& e = expected->second;
        // The insertion reports false when the symbol was already there, so two ports with one
        // symbol fail here.
        EXPECT_TRUE (seen.insert (symbol).second);

        // lilv hands over new nodes, which are freed below; one that the port does not state stays
        // null and reaches number() as such.
        LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
        lilv_port_get_range (bundle.plugin, port, &def, &min, &max);
        EXPECT_FLOAT_EQ (number (min), e.minimum);
        EXPECT_FLOAT_EQ (number (max), e.maximum);
        EXPECT_GE (number (def), e.minimum);
        EXPECT_LE (number (def), e.maximum);
        lilv_node_free (def);
        lilv_node_free (min);
        lilv_node_free (max);

        // Compares presence with expectation, so an extra property fails as a missing one does.
        // For lfo_wave the bits are 6: integer and enumeration must be there, toggled and
        // logarithmic must not.
        for (const auto& [flag, iri] : properties)
            EXPECT_EQ (lilv_port_has_property (bundle.plugin, port, bundle.uri (iri)), (e.properties & flag) != 0) << iri;

        auto* units = lilv_port_get_value (bundle.plugin, port, unitKey);
        const std::string unit = lilv_nodes_size (units) == 1 ? lilv_node_as_uri (lilv_nodes_get_first (units)) : "";
        // The prefix is added only to a non-empty term: "hz" becomes the full unit URI, while ""
        // stays empty and matches a port without a unit.
        EXPECT_EQ (unit, *e.unit != 0 ? std::string (LV2_UNITS_PREFIX) + e.unit : "");
        lilv_nodes_free (units);

        std::vector<std::pair<float, std::string>> points;
        auto* scalePoints = lilv_port_get_scale_points (bundle.plugin, port);
        LILV_FOREACH (scale_points, it, scalePoints)
        {
            const auto* point = lilv_scale_points_get (scalePoints, it);
            points.emplace_back (lilv_node_as_float (lilv_scale_point_get_value (point)),
                                 lilv_node_as_string (lilv_scale_point_get_label (point)));
        }
        lilv_scale_points_free (scalePoints);
        // Scale points come in no promised order; sorting the pairs puts them by value, so that
        // index k can be compared with value k.
        std::sort (points.begin(), points.end());

        // Must stop the test on a mismatch, as the loop indexes e.names by the number of points. A
        // port without names must have no points at all.
        ASSERT_EQ (points.size(), e.names.size());
        for (size_t k = 0; k < points.size(); ++k)
        {
            // Values must run 0, 1, 2 without gaps: for filter_post, 0 is "PRE" and 1 is "POST".
            EXPECT_EQ (points[k].first, (float) k);
            EXPECT_EQ (points[k].second, e.names[k]);
        }
    }

    // Each symbol seen was found in the table, so equal sizes mean that no row is left without a
    // port.
    EXPECT_EQ (seen.size(), expectedPorts().size());
}

TEST (Lv2Metadata, ClassesAndTheFactoryBankAsThePresetListFromThePluginsEntry)
{
    Bundle bundle;
    ASSERT_NE (bundle.plugin, nullptr);

    // Filed under filters and distortions.
    auto* type = bundle.uri ("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
    auto* types = lilv_plugin_get_value (bundle.plugin, type);
    for (const auto* kind : { LV2_CORE__Plugin, LV2_CORE__FilterPlugin, LV2_CORE__DistortionPlugin })
        EXPECT_TRUE (lilv_nodes_contains (types, bundle.uri (kind))) << kind;
    lilv_nodes_free (types);

    // The plug-in's own entry names the presets file (a host loading a preset by its
    // URI finds it without listing the presets first).
    bool presetsFromEntry = false;
    const auto* dataUris = lilv_plugin_get_data_uris (bundle.plugin);
    LILV_FOREACH (nodes, it, dataUris)
        presetsFromEntry = presetsFromEntry || std::string (lilv_node_as_uri (lilv_nodes_get (dataUris, it))).find ("/presets.ttl") != std::string::npos;
    EXPECT_TRUE (presetsFromEntry);

    // One preset per factory preset, under its name; nothing else ("Default").
    std::set<std::string> factory;
    // The file name without its extension is the expected preset name. Subdirectories are not
    // searched.
    for (const auto& file : std::filesystem::directory_iterator (VORLANE_FACTORY_PRESETS_DIR))
        if (file.path().extension() == ".vnpr")
            factory.insert (file.path().stem().string());
    // Keeps an empty or wrong directory from passing as a match with an empty list. The number has
    // to change whenever a factory preset is added or removed.
    ASSERT_EQ (factory.size(), 33u);

    std::set<std::string> listed;
    auto* label = bundle.uri ("http://www.w3.org/2000/01/rdf-schema#label");
    auto* presets = lilv_plugin_get_related (bundle.plugin, bundle.uri (LV2_PRESETS__Preset));
    LILV_FOREACH (nodes, it, presets)
    {
        const auto* preset = lilv_nodes_get (presets, it);
        // Brings in the data files the preset refers to, so it comes before the label lookup: the
        // label may not be in the world until then.
        lilv_world_load_resource (bundle.world, preset);
        auto* labels = lilv_world_find_nodes (bundle.world, preset, label, nullptr);
        ASSERT_EQ (lilv_nodes_size (labels), 1u) << lilv_node_as_uri (preset);
        listed.insert (lilv_node_as_string (lilv_nodes_get_first (labels)));
        lilv_nodes_free (labels);
    }
    // The set hides repeated names, so the presets themselves are counted too: 34 presets with two
    // sharing a name would still give a set of 33.
    EXPECT_EQ (lilv_nodes_size (presets), factory.size());
    lilv_nodes_free (presets);
    EXPECT_EQ (listed, factory);
}

} // namespace
