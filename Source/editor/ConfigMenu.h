#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PreciseMode.h"
#include "hlvnlib/CCMapperUIManager.h"

namespace vorlane
{

class VorlaneAudioProcessor;

/** The gear's menu: undo and redo, initialise, the default state, the MIDI
    map, the oversampling quality, animations, precise controls, the presets
    folder and the preferences file. */
class ConfigMenu
{
public:
    /** Item IDs. */
    enum Item
    {
        undoItem = 1, redoItem, initialiseItem, saveDefaultItem,
        clearMapItem, saveMapItem, loadMapItem, animationsItem, presetsFolderItem, preciseControlsItem,
        // "QUALITY": the playback factors 2x..16x, then "SAME AS PLAYBACK" and
        // the render factors 2x..16x, in the order of oversampling::factors.
        playbackQualityItem = 20, renderSameItem = 30, renderQualityItem = 31,
        versionItem = -10
    };

    /** onAnimationsChanged is called after the animations item switched them,
        onPreciseChanged after the precise-controls item switched the user's choice. */
    ConfigMenu (VorlaneAudioProcessor& processor, hlvnlib::CCMapperUIManager& ccMapperUI,
                juce::LookAndFeel& look, std::function<void()> onAnimationsChanged,
                PreciseMode& precise, std::function<void()> onPreciseChanged);

    juce::PopupMenu fill();
    void handleResult (int result);

    /** Opens the menu under the target and carries out the chosen item. */
    void show (juce::Component& target);

private:
    VorlaneAudioProcessor* processor;
    hlvnlib::CCMapperUIManager& ccMapperUI;
    juce::LookAndFeel& look;
    std::function<void()> onAnimationsChanged;
    PreciseMode& precise;
    std::function<void()> onPreciseChanged;

    JUCE_DECLARE_NON_COPYABLE (ConfigMenu)
};

} // namespace vorlane
