#include "InstanceSetup.h"

#include "ParameterValues.h"
#include "PluginHost.h"
#include "StateFiles.h"

namespace vorlane::render
{

using namespace vorlane::host;

int InstanceSetup::apply (juce::AudioPluginInstance& instance, bool first)
{
    juce::String error;

    if (options.stateFile != juce::File())
    {
        if (! restoreStateFile (instance, options.stateFile, error))
            return fail (error);
        if (first)
            header.add ("state:       " + options.stateFile.getFullPathName());
    }

    if (options.presetName.isNotEmpty())
    {
        // The plug-in installs its factory presets when an instance starts, so
        // the folder is looked at only now.
        const auto preset = findPreset (options.presetName, error);
        if (preset == juce::File())
            return fail (error, usageError);
        if (! applyPreset (instance, preset, error))
            return fail (error);
        if (first)
            header.add ("preset:      " + preset.getFileNameWithoutExtension() + " (values set through the host's parameters)");
    }

    for (int k = 0; k < options.setIds.size(); ++k)
    {
        const auto what = "--set " + options.setIds[k] + "=" + options.setValues[k];
        auto* p = findParameter (instance, options.setIds[k]);
        if (p == nullptr)
            return usageFail (what + ": no parameter " + options.setIds[k] + " (--list shows the parameters)");

        const auto normalised = ParameterValues (*p).parse (options.setValues[k], error);
        if (! normalised.has_value())
            return fail (what + ": " + error, usageError);

        p->beginChangeGesture();
        p->setValueNotifyingHost (*normalised);
        p->endChangeGesture();
        if (first)
            header.add ("set:         " + options.setIds[k] + " = " + p->getCurrentValueAsText());
    }

    if (options.playbackQuality >= 0 || options.renderQuality >= 0)
        if (! setQualitySettings (instance, options.playbackQuality, options.renderQuality, error))
            return fail (error);

    // A render is an offline bounce: the plug-in hears so before it is
    // prepared, and uses its render quality.
    instance.releaseResources();
    instance.setNonRealtime (true);
    instance.prepareToPlay (instance.getSampleRate() > 0.0 ? instance.getSampleRate() : options.render.demoRate, options.render.blockSize);
    return ok;
}

} // namespace vorlane::render
