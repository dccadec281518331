#include "InstanceSetup.h"

#include "ParameterValues.h"
#include "PluginHost.h"
#include "StateFiles.h"

namespace vorlane::render
{

using namespace vorlane::host;

namespace
{
    /** A render is an offline bounce: the plug-in hears so before it is
        prepared, and uses its render quality. */
    void prepareOffline (juce::AudioPluginInstance& instance, const RenderOptions& options)
    {
        instance.releaseResources();
        instance.setNonRealtime (true);
        instance.prepareToPlay (instance.getSampleRate() > 0.0 ? instance.getSampleRate() : options.render.demoRate,
                                options.render.blockSize);
    }
}

int InstanceSetup::apply (juce::AudioPluginInstance& instance, bool first)
{
    juce::String error;

    // JUCE's LV2 hosting makes a new plug-in instance whenever it prepares, from the
    // state it saves, which holds only what has reached the plug-in: the LV2 is
    // prepared first and set up after, and its values handed over in an empty block.
    const bool lv2 = isLv2 (instance);
    if (lv2)
        prepareOffline (instance, options);

    if (options.stateFile != juce::File())
    {
        if (! restoreStateFile (instance, options.stateFile, error))
            return fail (error);
        if (first)
            header.add ("state:       " + options.stateFile.getFullPathName());
    }

    if (options.playbackQuality >= 0 || options.renderQuality >= 0 || options.seed.has_value())
    {
        if (! setInstanceSettings (instance, options.playbackQuality, options.renderQuality, options.seed, error))
            return fail (error);
        if (first && options.seed.has_value())
            header.add ("seed:        " + juce::String (*options.seed));
    }

    juce::StringArray applied;

    if (options.presetName.isNotEmpty())
    {
        // The plug-in installs its factory presets when an instance starts, so
        // the folder is looked at only now.
        const auto preset = findPreset (options.presetName, error);
        if (preset == juce::File())
            return fail (error, usageError);
        if (! applyPreset (instance, preset, error, &applied))
            return fail (error);
        if (first)
            header.add ("preset:      " + preset.getFileNameWithoutExtension() + " (values set through the host's parameters)");
    }

    juce::StringArray setLines;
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
        setLines.add ("set:         " + options.setIds[k] + " = " + p->getCurrentValueAsText());
        applied.add (options.setIds[k]);
    }

    if (lv2)
        handOverToLv2 (instance);
    else
        prepareOffline (instance, options);

    // What is printed as set is what the plug-in plays.
    if (! checkParametersPlay (instance, applied, error))
        return fail (error);
    if (first)
        header.addArray (setLines);
    return ok;
}

} // namespace vorlane::render
