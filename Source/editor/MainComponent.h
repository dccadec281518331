#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "PanelLayout.h"
#include "PresetBar.h"
#include "SectionPanels.h"
#include "hlvnlib/CCMapperUIManager.h"
#include "hlvnlib/HalvernAudioLook.h"
#include "hlvnlib/LogoComponent.h"
#include "widgets/RoutingSchema.h"

class VorlaneAudioProcessor;

namespace vorlane
{

/** The whole editor canvas, 700 x 400 logical pixels: builds, attaches, paints
    and lays out every control and keeps the display in step with the processor. */
class MainComponent : public juce::Component,
                      public juce::Timer,
                      public juce::Button::Listener
{
public:
    explicit MainComponent (VorlaneAudioProcessor& processor);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}

    /** Configuration menu item IDs. */
    enum ConfigItem
    {
        undoItem = 1, redoItem, initialiseItem, saveDefaultItem,
        clearMapItem, saveMapItem, loadMapItem, animationsItem, presetsFolderItem,
        // "QUALITY": the playback factors 2x..16x, then "SAME AS PLAYBACK" and
        // the render factors 2x..16x, in the order of oversampling::factors.
        playbackQualityItem = 20, renderSameItem = 30, renderQualityItem = 31,
        versionItem = -10
    };

    void showPresetMenu();
    void showConfigMenu();
    juce::PopupMenu fillConfigMenu();
    void handleConfigMenuResult (int result);
    void randomiseParameters();
    void randomiseParameters (juce::Random& r);

    /** Asks for a name and saves the current sound as a preset. */
    void showSavePresetDialog();
    /** Saves under a typed name: sanitised, never outside the presets folder;
        an existing preset is replaced only when confirmReplace says so. The
        saved preset becomes the current one. Returns the file written, or
        none when nothing was saved. */
    juce::File savePresetAs (const juce::String& typedName, std::function<bool (const juce::String&)> confirmReplace);

    void setParameterFromEditor (juce::RangedAudioParameter* parameter, float normalisedValue);
    void setFilterControlsActive (bool active);

    // Access for tests and the editor shell.
    const PanelLayout& getLayout() const noexcept { return layout; }
    FilterControls& getFilterControls() noexcept { return filterControls; }
    FilterLabels& getFilterLabels() noexcept { return filterLabels; }
    DistortionControls& getDistortionControls() noexcept { return distortionControls; }
    DistortionLabels& getDistortionLabels() noexcept { return distortionLabels; }
    OutputControls& getOutputControls() noexcept { return outputControls; }
    OutputLabels& getOutputLabels() noexcept { return outputLabels; }
    PresetBar& getPresetBar() noexcept { return presetBar; }
    juce::DrawableButton& getConfigButton() noexcept { return *configButton; }
    hlvnlib::LogoComponent& getProductLogo() noexcept { return productLogo; }
    hlvnlib::LogoComponent& getWordmark() noexcept { return wordmark; }
    RoutingSchema& getRoutingSchema() noexcept { return routingSchema; }
    juce::Rectangle<int> getFilterArea() const noexcept { return filterArea; }
    juce::Rectangle<int> getDistortionArea() const noexcept { return distortionArea; }
    hlvn::gui::HalvernAudioLook& getLook() noexcept { return look; }

private:
    /** Keeps the parameter attachments alive as long as the panel. */
    struct Attachments
    {
        explicit Attachments (VorlaneAudioProcessor& processor);
        void attachSlider (juce::Slider& slider, const juce::String& paramID);
        void attachButton (juce::Button& button, const juce::String& paramID);

        juce::AudioProcessorValueTreeState* tree;
        juce::UndoManager* undoManager;
        juce::OwnedArray<juce::SliderParameterAttachment> sliders;
        juce::OwnedArray<juce::ButtonParameterAttachment> buttons;
    };

    void attachKnob (hlvnlib::HlvnKnob& knob, const juce::String& paramID);
    void makeMappable (hlvnlib::MIDITarget& target, const juce::String& paramID);
    void drawSectionPanel (juce::Rectangle<int> area, juce::Graphics& g, bool withTitle) const;
    void drawConnectionLines (juce::Graphics& g) const;
    void drawLevelDisplay (juce::Graphics& g) const;
    juce::PopupMenu::Options menuOptions (juce::Component& target, int columns) const;

    VorlaneAudioProcessor* processor;
    hlvn::gui::HalvernAudioLook look;
    PanelLayout layout;
    const juce::Colour panelFill = hlvn::gui::Palette().darkestGrey;
    hlvnlib::CCMapperUIManager ccMapperUI;
    PresetBar presetBar;
    FilterControls filterControls;
    FilterLabels filterLabels;
    DistortionControls distortionControls;
    DistortionLabels distortionLabels;
    OutputControls outputControls;
    OutputLabels outputLabels;
    std::unique_ptr<juce::DrawableButton> configButton;
    hlvnlib::LogoComponent productLogo;
    hlvnlib::LogoComponent wordmark;
    RoutingSchema routingSchema;
    bool isAbletonLive = false;
    bool shownFilterActive = true;
    bool shownDistortionActive = true;
    Attachments attachments;
    juce::Rectangle<int> filterArea, distortionArea;
    bool shownFilterPost = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace vorlane
