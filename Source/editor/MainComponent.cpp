/*
 * Assembles the editor from the filter, distortion and output panels, the preset bar, the menu and
 * the buttons, and handles what concerns several of them. A change of filterPost reaches
 * showRouting, which swaps two panels; the same flag orders the controls for the keyboard.
 * applyPreciseMode passes precise mode on to the panels and the remaining controls, at
 * construction, from the menu and from the timer. On destruction, focus, timer, listeners and look
 * are released before the members go.
 */
#include "MainComponent.h"

#include "BinaryData.h"
#include "EditorStyle.h"
#include "FocusOrder.h"
#include "PluginProcessor.h"
#include "SavePresetDialog.h"
#include "ParameterFacts.h"

namespace vorlane
{

namespace
{
    std::unique_ptr<juce::Drawable> drawableFrom (const void* data, int size)
    {
        return juce::Drawable::createFromImageData (data, (size_t) size);
    }
}

MainComponent::MainComponent (VorlaneAudioProcessor& p)
    : processor (&p),
      precise (p),
      ccMapperUI (p.getCCMapper()),
      filterPanel (p, ccMapperUI),
      distortionPanel (p, ccMapperUI),
      outputPanel (p, ccMapperUI),
      presetBar (p),
      configMenu (p, ccMapperUI, look, [this] { outputPanel.repaintLevelDisplay(); },
                  precise, [this] { applyPreciseMode(); }),
      saveButton (makeSaveButton()),
      productLogo (BinaryData::Vorlane_Logo_svg, (size_t) BinaryData::Vorlane_Logo_svgSize),
      wordmark (BinaryData::HA_Typo_Light_svg, (size_t) BinaryData::HA_Typo_Light_svgSize),
      attachments (p, ccMapperUI)
{
    look.knobBack = drawableFrom (BinaryData::knob_back_svg, BinaryData::knob_back_svgSize);
    look.knobFront = drawableFrom (BinaryData::knob_front_svg, BinaryData::knob_front_svgSize);

    // The default look reaches windows outside this component's tree, such as dialogs and pop-ups;
    // setLookAndFeel on its own covers only this component and its children.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);
    setLookAndFeel (&look);

    if (productLogo.drawable != nullptr)
        productLogo.drawable->replaceColour (hlvn::gui::ArtworkColours().logo, hlvn::gui::Palette().midGrey);

    addAndMakeVisible (filterPanel);
    addAndMakeVisible (distortionPanel);
    addAndMakeVisible (outputPanel);

    // The routing switch: an invisible button over the diagram.
    hlvnlib::applySectionStyle (routingButton, outputPanel.controls.colour);
    // Off only to begin with: applyPreciseMode decides later whether the button takes focus.
    routingButton.setWantsKeyboardFocus (false);
    routingButton.setClickingTogglesState (true);
    routingButton.setAlpha (0.0f);
    routingButton.setTitle ("Filter Pre/Post");
    // The text is worked out from filterPost when it is asked for, so showRouting has to update
    // the flag before it announces the change.
    routingButton.setAccessibleValue ([this] { return juce::String (filterPost ? "POST" : "PRE"); });
    routingButton.getProperties().set ("focusColour", (juce::int64) outputPanel.controls.colour.getARGB());
    addAndMakeVisible (routingButton);
    attachments.attachButton (routingButton, paramID::filterPost);
    attachments.makeMappable (routingButton, paramID::filterPost);

    addAndMakeVisible (*saveButton);
    saveButton->addListener (this);

    auto gear = drawableFrom (BinaryData::ConfigIco_svg, BinaryData::ConfigIco_svgSize);
    configButton = hlvnlib::makeImageButton (*gear, *gear);
    // Buttons from makeImageButton toggle with each click, as the power switches need. The gear
    // only opens a menu and has no on state to keep.
    configButton->setClickingTogglesState (false);
    configButton->setTitle ("Settings");
    configButton->setTooltip ("Settings");
    addAndMakeVisible (*configButton);
    configButton->addListener (this);

    addAndMakeVisible (routingSchema);
    // Added after the routing button, the diagram would otherwise lie in front of it.
    routingSchema.toBack();
    addAndMakeVisible (productLogo);
    addAndMakeVisible (wordmark);
    addAndMakeVisible (presetBar); // its dice lies over the wordmark's box
    setTitle ("Vorlane");

    attachments.follow (paramID::filterPost, [this] (float value) { showRouting (value >= 0.5f); });
    presetBar.refresh();

    // Tab and Shift-Tab stay among the controls (FocusOrder).
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // Walks the complete list of controls, so it has to wait until all of them have been created.
    applyPreciseMode();
    // 50 ms means 20 ticks a second, which is what timerCallback's count to 20 relies on.
    startTimer (50);
}

MainComponent::~MainComponent()
{
    // The panels go one after the other: none of their controls may hold the
    // keyboard focus then, or JUCE would hand it on through the focus order
    // to a control already destroyed.
    tearingDown = true;
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf (focused))
        focused->giveAwayKeyboardFocus();

    stopTimer();
    saveButton->removeListener (this);
    configButton->removeListener (this);
    // The look must be let go while it still exists, because components keep only a reference to
    // it.
    setLookAndFeel (nullptr);

    // Leave no process-wide default pointing at a look about to be destroyed.
    auto& desktop = juce::Desktop::getInstance();
    // Cleared only if it is still ours: another open editor may have made its own look the default
    // since.
    if (&desktop.getDefaultLookAndFeel() == &look)
        desktop.setDefaultLookAndFeel (nullptr);
}

void MainComponent::showRouting (bool post)
{
    // Comes before the early return, so the diagram is set even when the value equals the flag's
    // starting state.
    routingSchema.setShowPost (post);
    if (post == filterPost)
        return;

    filterPost = post;
    // The size has not changed, so JUCE would not call this by itself. It reads filterPost, which
    // is why the flag is set first.
    resized();
    repaint (layout.mainArea);
    routingButton.announceValueChange();
}

// Lists hidden controls too, such as the rate knobs not in use; skipping them is left to
// FocusOrder. applyPreciseMode walks the same list, so a new control that is not added here is
// missed by both.
std::vector<juce::Component*> MainComponent::getControlsInSignalOrder()
{
    auto& f = filterPanel.controls;
    auto& d = distortionPanel.controls;
    auto& o = outputPanel.controls;
    auto& lfo = f.lfo;

    std::vector<juce::Component*> filter { f.mix.powerButton.get(), f.cutoffKnob.get(), f.resonanceKnob.get(),
                                           f.mix.lpfGainKnob.get(), f.mix.hpfGainKnob.get(), f.mix.bpfGainKnob.get(),
                                           f.mix.notchGainKnob.get(),
                                           // the LFO: its depth, mode and rate, then its wave
                                           f.modDepthKnob.get() };
    for (int mode = 0; mode < 3; ++mode)
        filter.push_back (&lfo.modeSelector.getButton (mode));
    for (auto* rate : { lfo.rateKnob.get(), lfo.syncedRateKnob.get(), lfo.highRateKnob.get() })
        filter.push_back (rate);
    for (int wave = 0; wave < LFOWaveSelector::numWaves; ++wave)
        filter.push_back (&lfo.waveSelector.getButton (wave));

    const std::vector<juce::Component*> distortion { d.powerButton.get(), d.driveKnob.get(), d.shapeKnob.get(),
                                                     d.feedbackKnob.get() };

    // The signal's order: the filter after the distortion when it is post.
    std::vector<juce::Component*> order = filterPost ? distortion : filter;
    for (auto* c : filterPost ? filter : distortion)
        order.push_back (c);

    // The element type is spelled out because the pointers are of different classes and no common
    // type could be deduced.
    for (auto* c : std::initializer_list<juce::Component*> { o.outGainKnob.get(), o.dryWetKnob.get(), &routingButton,
                                                             presetBar.previousButton.get(), presetBar.presetNameButton.get(),
                                                             presetBar.nextButton.get(), presetBar.randomButton.get(),
                                                             saveButton.get(), configButton.get() })
        order.push_back (c);

    return order;
}

std::unique_ptr<juce::ComponentTraverser> MainComponent::createKeyboardFocusTraverser()
{
    // The list is built anew at each request, so a routing change alters the Tab order at once.
    // During destruction it is empty, and a focus search finds nothing to land on.
    return std::make_unique<FocusOrder> ([this]
    {
        return tearingDown ? std::vector<juce::Component*>() : getControlsInSignalOrder();
    });
}

void MainComponent::applyPreciseMode()
{
    const bool on = precise.isOn();
    filterPanel.setPrecise (on);
    distortionPanel.setPrecise (on);
    outputPanel.setPrecise (on);

    for (auto* c : getControlsInSignalOrder())
    {
        if (dynamic_cast<juce::Slider*> (c) != nullptr)
            continue; // the knobs are the panels' own

        // Buttons join the keyboard order only in precise mode; otherwise a click on one does not
        // take the focus.
        c->setWantsKeyboardFocus (on);
        c->setHasFocusOutline (on);
        // Refusing focus does not release focus already held, so it is given away explicitly.
        if (! on && c->hasKeyboardFocus (false))
            c->giveAwayKeyboardFocus();
    }
}

bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    // Tab with nothing of ours focused (the window just came to the front)
    // starts at the first control, Shift-Tab at the last.
    if (precise.isOn() && key.isKeyCode (juce::KeyPress::tabKey))
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (focused == nullptr || ! isParentOf (focused))
        {
            const auto controls = FocusOrder ([this] { return getControlsInSignalOrder(); }).getAllComponents (this);
            if (! controls.empty())
            {
                (key.getModifiers().isShiftDown() ? controls.back() : controls.front())->grabKeyboardFocus();
                // Returning true uses up the key, so nothing further handles the Tab.
                return true;
            }
        }
    }

    // Space presses a focused button as Enter does (the button takes Enter itself).
    if (precise.isOn() && key == juce::KeyPress (juce::KeyPress::spaceKey))
        if (auto* button = dynamic_cast<juce::Button*> (juce::Component::getCurrentlyFocusedComponent()))
            if (isParentOf (button))
            {
                // triggerClick posts the click as a message, so the button's action runs after
                // this handler has returned.
                button->triggerClick();
                return true;
            }

    // Returning false lets JUCE offer the key to the parent components.
    return false;
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    // drawSection leaves another pixel free, so the frame lies 3 pixels inside the bar's edge. The
    // panels paint their own backgrounds.
    drawSection (g, layout.topBar.reduced (2), false);
    drawSection (g, layout.bottomBar.reduced (2), false);
}

void MainComponent::resized()
{
    // Only these two boxes depend on the routing; the others are the same before and after a swap.
    filterPanel.setBounds (layout.filterPanel (filterPost));
    distortionPanel.setBounds (layout.distortionPanel (filterPost));
    outputPanel.setBounds (layout.outputPanel());

    routingButton.setBounds (layout.routingBox());
    routingSchema.setBounds (layout.routingBox());

    presetBar.setBounds (layout.presetBarBox);
    saveButton->setBounds (layout.saveBox());
    configButton->setBounds (layout.configBox);
    productLogo.setBounds (layout.logoBox);
    wordmark.setBounds (layout.wordmarkBox);
}

void MainComponent::timerCallback()
{
    presetBar.refresh();

    // A screen reader started or stopped: asked once a second.
    if (++screenReaderTicks >= 20)
    {
        screenReaderTicks = 0;
        // Applying the mode touches every control, so it is done only when the check reports true.
        if (precise.checkScreenReader())
            applyPreciseMode();
    }

    // The level display moves because it is repainted on every tick; with animations off, the
    // timer leaves it alone.
    if (processor->areAnimationsEnabled())
        outputPanel.repaintLevelDisplay();
}

void MainComponent::buttonClicked (juce::Button* button)
{
    // One listener serves both buttons and tells them apart by address.
    if (button == saveButton.get())
        showSavePresetDialog (*processor, *this);
    else if (button == configButton.get())
        configMenu.show (*configButton);
}

} // namespace vorlane
