#include "MainComponent.h"

#include "BinaryData.h"
#include "EditorStyle.h"
#include "PluginProcessor.h"
#include "SavePresetDialog.h"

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
      ccMapperUI (p.getCCMapper()),
      filterPanel (p, ccMapperUI),
      distortionPanel (p, ccMapperUI),
      outputPanel (p, ccMapperUI),
      presetBar (p),
      configMenu (p, ccMapperUI, look, [this] { outputPanel.repaintLevelDisplay(); }),
      saveButton (makeSaveButton()),
      productLogo (BinaryData::Vorlane_Logo_svg, (size_t) BinaryData::Vorlane_Logo_svgSize),
      wordmark (BinaryData::HA_Typo_Light_svg, (size_t) BinaryData::HA_Typo_Light_svgSize),
      attachments (p, ccMapperUI)
{
    look.knobBack = drawableFrom (BinaryData::knob_back_svg, BinaryData::knob_back_svgSize);
    look.knobFront = drawableFrom (BinaryData::knob_front_svg, BinaryData::knob_front_svgSize);

    juce::Desktop::getInstance().setDefaultLookAndFeel (&look);
    setLookAndFeel (&look);

    if (productLogo.drawable != nullptr)
        productLogo.drawable->replaceColour (hlvn::gui::ArtworkColours().logo, hlvn::gui::Palette().midGrey);

    addAndMakeVisible (filterPanel);
    addAndMakeVisible (distortionPanel);
    addAndMakeVisible (outputPanel);

    // The routing switch: an invisible button over the diagram.
    hlvnlib::applySectionStyle (routingButton, outputPanel.controls.colour);
    routingButton.setWantsKeyboardFocus (false);
    routingButton.setClickingTogglesState (true);
    routingButton.setAlpha (0.0f);
    routingButton.setTitle ("Filter Pre/Post");
    addAndMakeVisible (routingButton);
    attachments.attachButton (routingButton, "filter_post");
    attachments.makeMappable (routingButton, "filter_post");

    addAndMakeVisible (*saveButton);
    saveButton->addListener (this);

    auto gear = drawableFrom (BinaryData::ConfigIco_svg, BinaryData::ConfigIco_svgSize);
    configButton = hlvnlib::makeImageButton (*gear, *gear);
    configButton->setClickingTogglesState (false);
    configButton->setTitle ("Settings");
    configButton->setTooltip ("Settings");
    addAndMakeVisible (*configButton);
    configButton->addListener (this);

    addAndMakeVisible (routingSchema);
    routingSchema.toBack();
    addAndMakeVisible (productLogo);
    addAndMakeVisible (wordmark);
    addAndMakeVisible (presetBar); // its dice lies over the wordmark's box
    setTitle ("Vorlane");

    attachments.follow ("filter_post", [this] (float value) { showRouting (value >= 0.5f); });
    presetBar.refresh();
    startTimer (50);
}

MainComponent::~MainComponent()
{
    stopTimer();
    saveButton->removeListener (this);
    configButton->removeListener (this);
    setLookAndFeel (nullptr);

    // Leave no process-wide default pointing at a look about to be destroyed.
    auto& desktop = juce::Desktop::getInstance();
    if (&desktop.getDefaultLookAndFeel() == &look)
        desktop.setDefaultLookAndFeel (nullptr);
}

void MainComponent::showRouting (bool post)
{
    routingSchema.setShowPost (post);
    if (post == filterPost)
        return;

    filterPost = post;
    resized();
    repaint (layout.mainArea);
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    drawSection (g, layout.topBar.reduced (2), false);
    drawSection (g, layout.bottomBar.reduced (2), false);
}

void MainComponent::resized()
{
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

    if (processor->areAnimationsEnabled())
        outputPanel.repaintLevelDisplay();
}

void MainComponent::buttonClicked (juce::Button* button)
{
    if (button == saveButton.get())
        showSavePresetDialog (*processor, *this);
    else if (button == configButton.get())
        configMenu.show (*configButton);
}

} // namespace vorlane
