#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/plugin.h>
#include <clap/ext/params.h>

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace vorlane::host
{

/** One CLAP parameter as a JUCE host parameter (ClapPluginInstance's).

    The normalised value is the CLAP value's position in its range (linear);
    steps for stepped parameters; texts through the plug-in's value_to_text and
    text_to_value. A CLAP value the host has seen (read from the plug-in or from
    text) is sent back as exactly that value when its normalised form is set,
    so nothing is lost on the way through JUCE's floats. */
class ClapHostedParameter final : public juce::HostedAudioProcessorParameter
{
public:
    /** Sends a plain CLAP value for a parameter id to the plug-in. */
    using Send = std::function<void (clap_id, double)>;

    ClapHostedParameter (const clap_plugin_t& plugin, const clap_plugin_params_t& params,
                         const clap_param_info_t& info, Send send);

    clap_id getId() const noexcept { return info.id; }
    bool isBypassParameter() const noexcept { return (info.flags & CLAP_PARAM_IS_BYPASS) != 0; }

    juce::String getParameterID() const override { return juce::String (info.id); }
    juce::String getName (int maximumLength) const override;
    juce::String getLabel() const override { return unit; }

    float getValue() const override { return normalise (current()); }
    void setValue (float newValue) override { send (info.id, plainFor (newValue)); }
    float getDefaultValue() const override { return normalise (info.default_value); }

    int getNumSteps() const override;
    bool isDiscrete() const override { return stepped; }
    bool isBoolean() const override { return stepped && info.max_value - info.min_value == 1.0; }
    bool isAutomatable() const override { return (info.flags & CLAP_PARAM_IS_AUTOMATABLE) != 0; }

    juce::String getText (float normalised, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

private:
    const clap_plugin_t& plugin;
    const clap_plugin_params_t& params;
    const clap_param_info_t info;
    const Send send;
    const bool stepped;
    const juce::String unit;
    // CLAP values the host has seen, so that their normalised form is sent
    // back as exactly that value.
    mutable std::mutex seenLock;
    mutable std::vector<std::pair<float, double>> seen;

    double current() const;
    float normalise (double plain) const;
    float remember (double plain) const;
    double plainFor (float normalised) const;
    juce::String textOf (double plain) const;
    juce::String unitOf() const;
};

} // namespace vorlane::host
