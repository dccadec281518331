/*
 * Builds the plug-in's settings menu and carries out the item chosen from it. Each showing
 * assembles a new menu, so ticks and enabled states are read from the processor and the precise
 * mode at that moment and nothing is cached between showings. The link between building and acting
 * is the item id: a chosen id is switched on afterwards, and the quality entries encode a table
 * index in theirs. One entry bypasses this and carries its own callback.
 */
#include "ConfigMenu.h"

#include "EditorStyle.h"
#include "PluginProcessor.h"
#include "Randomiser.h"

namespace vorlane
{

// The processor, mapper UI, look and precise mode are held by address, not owned, so they must
// outlive this object. Either callback may be empty; both are tested before they are called.
ConfigMenu::ConfigMenu (VorlaneAudioProcessor& p, hlvnlib::CCMapperUIManager& mapperUI,
                        juce::LookAndFeel& lookAndFeel, std::function<void()> animationsChanged,
                        PreciseMode& preciseMode, std::function<void()> preciseChanged)
    : processor (&p), ccMapperUI (mapperUI), look (lookAndFeel), onAnimationsChanged (std::move (animationsChanged)),
      precise (preciseMode), onPreciseChanged (std::move (preciseChanged))
{
}

juce::PopupMenu ConfigMenu::fill()
{
    juce::PopupMenu midiMap;
    midiMap.addItem (clearMapItem, "CLEAR", true, false);
    midiMap.addItem (saveMapItem, "SAVE", true, false);
    midiMap.addItem (loadMapItem, "LOAD", true, false);

    // Oversampling of the distortion, for playback and for offline renders.
    juce::PopupMenu quality;
    const auto factorText = [] (int factor) { return juce::String (factor) + "X"; };
    quality.addSectionHeader ("PLAYBACK");
    for (int i = 0; i < vorlane::oversampling::numFactors; ++i)
    {
        const int factor = vorlane::oversampling::factors[i];
        // The id is the base plus the index into factors, so 8X, at index 2, gets
        // playbackQualityItem + 2. Both quality ranges need numFactors free ids that overlap no
        // other item, or handleResult takes the wrong branch.
        quality.addItem (playbackQualityItem + i, factorText (factor), true, processor->getPlaybackQuality() == factor);
    }
    quality.addSectionHeader ("RENDER");
    quality.addItem (renderSameItem, "SAME AS PLAYBACK", true,
                     processor->getRenderQuality() == VorlaneAudioProcessor::sameAsPlayback);
    for (int i = 0; i < vorlane::oversampling::numFactors; ++i)
    {
        const int factor = vorlane::oversampling::factors[i];
        quality.addItem (renderQualityItem + i, factorText (factor), true, processor->getRenderQuality() == factor);
    }

    juce::PopupMenu menu;
    menu.setLookAndFeel (&look);
    menu.addItem (undoItem, "UNDO", true, false);
    menu.addItem (redoItem, "REDO", true, false);
    menu.addItem (initialiseItem, "INITIALIZE PARAMETERS", true, false);
    menu.addItem (saveDefaultItem, "SAVE CURRENT STATE AS DEFAULT", true, false);
    // The submenus are passed by value, so they must be complete before this point; items added to
    // them later would not appear.
    menu.addSubMenu ("MIDI MAP", midiMap, true);
    menu.addSubMenu ("QUALITY", quality, true);
    menu.addItem (animationsItem, "ENABLE ANIMATIONS", true, processor->areAnimationsEnabled());
    // Held on while a screen reader runs, so that no one has to find it first.
    menu.addItem (preciseControlsItem, "PRECISE CONTROLS", ! precise.isForcedByScreenReader(), precise.isOn());
    menu.addItem (presetsFolderItem, "OPEN PRESETS DIRECTORY", true, false);

    // The callback captures this copy of the pointer instead of the menu object, so it depends
    // only on the processor still being alive.
    auto* p = processor;
    menu.addItem ("SHOW PREFERENCES FILE", [p]
    {
        if (auto* preferences = p->getPreferences())
            preferences->getFile().revealToUser();
    });

    const auto version = (juce::String ("Vorlane") + " v " + JucePlugin_VersionString).toUpperCase();
    menu.addItem (versionItem, version, false, false);
    return menu;
}

void ConfigMenu::show (juce::Component& target)
{
    auto menu = fill();
    // Blocks until the menu closes, then acts on the result; dismissing it yields 0.
    handleResult (menu.showMenu (menuOptions (target, 1)));
}

void ConfigMenu::handleResult (int result)
{
    switch (result)
    {
        case undoItem: processor->getUndoManager().undo(); break;
        case redoItem: processor->getUndoManager().redo(); break;

        case initialiseItem:
            // Parameters that are not ranged fail the cast and are left as they are.
            // getDefaultValue() is in the normalised 0 to 1 range.
            for (auto* parameter : processor->getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    setParameterAsUndoStep (*processor, ranged, ranged->getDefaultValue());
            break;

        case saveDefaultItem: processor->getPresets().saveCurrentStateAsDefault(); break;
        case clearMapItem: processor->getCCMapper().clearAll(); break;
        case saveMapItem: ccMapperUI.saveMapWithDialog(); break;
        case loadMapItem: ccMapperUI.loadMapWithDialog(); break;

        case animationsItem:
            // The new state is stored before the callback runs, so a listener that queries the
            // processor sees the switched value.
            processor->setAnimationsEnabled (! processor->areAnimationsEnabled());
            if (onAnimationsChanged != nullptr)
                onAnimationsChanged();
            break;

        case preciseControlsItem:
            precise.toggleChoice();
            if (onPreciseChanged != nullptr)
                onPreciseChanged();
            break;

        case presetsFolderItem: PresetManager::revealPresetsFolder(); break;
        case renderSameItem: processor->setRenderQuality (VorlaneAudioProcessor::sameAsPlayback); break;

        default:
            // Subtracting the base recovers the index: playbackQualityItem + 2 gives 2, hence
            // factor 8. A dismissed menu's 0 goes negative against a positive base, fails both
            // tests and changes nothing.
            if (juce::isPositiveAndBelow (result - playbackQualityItem, vorlane::oversampling::numFactors))
                processor->setPlaybackQuality (vorlane::oversampling::factors[result - playbackQualityItem]);
            else if (juce::isPositiveAndBelow (result - renderQualityItem, vorlane::oversampling::numFactors))
                processor->setRenderQuality (vorlane::oversampling::factors[result - renderQualityItem]);
            break;
    }
}

} // namespace vorlane
