#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ConfigMenu.h"
#include "DistortionPanel.h"
#include "EditorStyle.h"
#include "FilterPanel.h"
#include "OutputPanel.h"
#include "PanelAttachments.h"
#include "PanelLayout.h"
#include "PreciseMode.h"
#include "PresetBar.h"
#include "hlvnlib/CCMapperUIManager.h"
#include "hlvnlib/HalvernAudioLook.h"
#include "hlvnlib/HlvnButton.h"
#include "hlvnlib/LogoComponent.h"
#include "widgets/RoutingSchema.h"

namespace vorlane
{

class VorlaneAudioProcessor;

/** The editor's canvas, 700 x 400 logical pixels: the top and bottom bars and
    the sections laid out on them, the filter before or after the distortion
    as the routing says. Its timer shows the preset name and animates the
    level display.

    With precise controls on (PreciseMode) every control takes keyboard
    focus in signal order (FocusOrder), knobs show and take typed values
    (KnobCaption) and move finer with Shift; off, none of that happens. */
class MainComponent : public juce::Component,
                      public juce::Timer,
                      private juce::Button::Listener
{
public:
    explicit MainComponent (VorlaneAudioProcessor& processor);
    ~MainComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** Every control, in the order Tab visits them with precise controls on. */
    std::vector<juce::Component*> getControlsInSignalOrder();
    PreciseMode& getPreciseMode() noexcept { return precise; }
    /** Shows precise controls on or off as PreciseMode says. */
    void applyPreciseMode();

    // Access for tests and the editor shell.
    const PanelLayout& getLayout() const noexcept { return layout; }
    FilterPanel& getFilterPanel() noexcept { return filterPanel; }
    DistortionPanel& getDistortionPanel() noexcept { return distortionPanel; }
    OutputPanel& getOutputPanel() noexcept { return outputPanel; }
    PresetBar& getPresetBar() noexcept { return presetBar; }
    ConfigMenu& getConfigMenu() noexcept { return configMenu; }
    hlvnlib::HlvnButton& getRoutingButton() noexcept { return routingButton; }
    juce::DrawableButton& getConfigButton() noexcept { return *configButton; }
    juce::DrawableButton& getSaveButton() noexcept { return *saveButton; }
    hlvnlib::LogoComponent& getProductLogo() noexcept { return productLogo; }
    hlvnlib::LogoComponent& getWordmark() noexcept { return wordmark; }
    RoutingSchema& getRoutingSchema() noexcept { return routingSchema; }
    hlvn::gui::HalvernAudioLook& getLook() noexcept { return look; }

private:
    void buttonClicked (juce::Button*) override;
    void showRouting (bool post);

    VorlaneAudioProcessor* processor;
    PreciseMode precise;
    int screenReaderTicks = 0;
    hlvn::gui::HalvernAudioLook look { embeddedTypeface() };
    PanelLayout layout;
    hlvnlib::CCMapperUIManager ccMapperUI;
    FilterPanel filterPanel;
    DistortionPanel distortionPanel;
    OutputPanel outputPanel;
    PresetBar presetBar;
    ConfigMenu configMenu;
    hlvnlib::HlvnButton routingButton;
    std::unique_ptr<juce::DrawableButton> configButton;
    std::unique_ptr<juce::DrawableButton> saveButton;
    hlvnlib::LogoComponent productLogo;
    hlvnlib::LogoComponent wordmark;
    RoutingSchema routingSchema;
    bool filterPost = false;
    bool tearingDown = false; // set while the destructor runs
    PanelAttachments attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace vorlane
