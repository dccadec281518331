#pragma once

#include <gtest/gtest.h>

#include "ParameterValues.h"
#include "PluginHost.h"

namespace vorlane::hosted
{

/** The bundles under test: the build's, or those the environment names
    (VORLANE_VST3_BUNDLE, VORLANE_LV2_BUNDLE), such as a package's unpacked. */
inline juce::String vst3Bundle() { return juce::SystemStats::getEnvironmentVariable ("VORLANE_VST3_BUNDLE", VORLANE_VST3_BUNDLE); }
inline juce::String lv2Bundle() { return juce::SystemStats::getEnvironmentVariable ("VORLANE_LV2_BUNDLE", VORLANE_LV2_BUNDLE); }

/** The VST3 bundle, loaded through JUCE's own VST3 hosting. */
inline std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int block = 512)
{
    juce::String error;
    auto instance = vorlane::host::loadPlugin (vst3Bundle(), rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

inline juce::String lv2Uri() { return juce::SystemStats::getEnvironmentVariable ("VORLANE_LV2_URI", {}); }

/** The LV2 bundle, linked into this test's ~/.lv2 and loaded through JUCE's
    LV2 hosting. */
inline std::unique_ptr<juce::AudioPluginInstance> loadLv2 (double rate = 48000.0, int block = 256)
{
    const auto bundle = juce::File ("~/.lv2/Vorlane.lv2");
    bundle.getParentDirectory().createDirectory();
    if (! bundle.isSymbolicLink() || bundle.getLinkedTarget() != juce::File (lv2Bundle()))
    {
        bundle.deleteFile();
        EXPECT_TRUE (juce::File (lv2Bundle()).createSymbolicLink (bundle, true));
    }

    juce::String error;
    auto instance = vorlane::host::loadPlugin (lv2Uri(), rate, block, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

/** A hosted LV2 parameter's value in plain units, as the host holds it: the
    number it shows, or for a switch or choice the index of the value it shows. */
inline float hostValue (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    auto* p = vorlane::host::findParameter (plugin, id);
    if (p == nullptr)
        return std::numeric_limits<float>::quiet_NaN();

    const auto text = p->getText (p->getValue(), 100);
    if (p->isDiscrete() && p->getNumSteps() <= 64)
    {
        const vorlane::host::ParameterValues values (*p);
        if (values.stepsAreNamed())
            for (size_t k = 0; k < values.names().size(); ++k)
                if (values.names()[k].text == text.trim())
                    return (float) k;
    }

    return text.getFloatValue();
}

} // namespace vorlane::hosted
