/*
 * Builds the preset controls of the bottom bar and passes their clicks to the processor's presets
 * or to the randomiser. A click does not touch the name label: the label changes only when
 * refresh() finds that the processor's current preset name differs from the text shown. The preset
 * menu works on one list of names taken when it opens, and uses that same list to load the choice.
 */
#include "PresetBar.h"

#include "BinaryData.h"
#include "EditorStyle.h"
#include "PluginProcessor.h"
#include "PresetLibrary.h"
#include "Randomiser.h"
#include "hlvnlib/HalvernAudioLook.h"
#include "hlvnlib/HlvnButton.h"

namespace vorlane
{

namespace
{
    constexpr int arrowWidth = 18;
    constexpr int gap = 8;
}

std::unique_ptr<juce::DrawableButton> makeBarButton (const void* svgData, int svgSize)
{
    // Recolouring changes a drawing in place, so the normal and pressed images are each read from
    // the data separately.
    const auto barColour = hlvn::gui::Palette().blue;
    auto normal = juce::Drawable::createFromImageData (svgData, (size_t) svgSize);
    auto pressed = juce::Drawable::createFromImageData (svgData, (size_t) svgSize);
    normal->replaceColour (hlvn::gui::ArtworkColours().icon, barColour);
    pressed->replaceColour (hlvn::gui::ArtworkColours().icon, barColour.withMultipliedBrightness (0.8f));

    auto button = hlvnlib::makeImageButton (*normal, *pressed);
    button->setClickingTogglesState (false);
    return button;
}

std::unique_ptr<juce::DrawableButton> makeSaveButton()
{
    // The disk is drawn in the bar colour already; darken it while held.
    auto disk = juce::Drawable::createFromImageData (BinaryData::DiskIco_svg, (size_t) BinaryData::DiskIco_svgSize);
    // The copy is taken before the recolouring, so the disk shown while the button is up keeps its
    // own colour.
    auto diskDown = disk->createCopy();
    const auto diskColour = hlvn::gui::ArtworkColours().disk;
    diskDown->replaceColour (diskColour, diskColour.withMultipliedBrightness (0.8f));

    auto button = hlvnlib::makeImageButton (*disk, *diskDown);
    button->setClickingTogglesState (false);
    button->setTitle ("Save preset");
    button->setTooltip (button->getTitle());
    return button;
}

PresetBar::PresetBar (VorlaneAudioProcessor& p)
    : presetNameButton (hlvnlib::makeTextButton ({}, colour)),
      previousButton (makeBarButton (BinaryData::Prev_svg, BinaryData::Prev_svgSize)),
      nextButton (makeBarButton (BinaryData::Next_svg, BinaryData::Next_svgSize)),
      presetNameLabel (hlvn::gui::makeLabel ({})),
      randomButton (makeBarButton (BinaryData::Rnd_svg, BinaryData::Rnd_svgSize)),
      processor (&p)
{
    presetNameLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    presetNameLabel->setFont (juce::Font (16.0f));
    presetNameLabel->setTitle ("Preset name");
    // At zero alpha the button paints nothing but still counts as visible, so it goes on taking
    // clicks. Hiding it with setVisible would lose them.
    presetNameButton->setAlpha (0.0f);

    presetNameButton->setTitle ("Preset");
    // The text is read from the label at each query, so the accessible value follows refresh()
    // without being set again.
    presetNameButton->setAccessibleValue ([this] { return presetNameLabel->getText(); });
    previousButton->setTitle ("Previous preset");
    nextButton->setTitle ("Next preset");
    randomButton->setTitle ("Randomise");
    // Each tooltip copies the button's title, so the titles have to be set before this loop.
    for (auto* b : { previousButton.get(), nextButton.get(), randomButton.get() })
        b->setTooltip (b->getTitle());

    addAndMakeVisible (*previousButton);
    addAndMakeVisible (*presetNameLabel);
    // Added after the label, the button lies in front of it and receives the clicks on the name.
    addAndMakeVisible (*presetNameButton);
    addAndMakeVisible (*nextButton);
    addAndMakeVisible (*randomButton);

    // The list type is spelled out because the name button is of another class than the other
    // three, so no common pointer type could be deduced.
    for (auto* b : std::initializer_list<juce::Button*> { previousButton.get(), presetNameButton.get(), nextButton.get(), randomButton.get() })
        b->addListener (this);
}

PresetBar::~PresetBar()
{
    for (auto* b : std::initializer_list<juce::Button*> { previousButton.get(), presetNameButton.get(), nextButton.get(), randomButton.get() })
        b->removeListener (this);
}

// The fixed parts take 88 pixels: four arrow widths and two gaps. In a bar 300 wide the name runs
// from 26 to 238, next starts at 246 and the dice at 282, ending flush with the right edge. Below
// 88 the name shrinks to nothing and the dice run past the edge.
juce::Rectangle<int> PresetBar::getNameBox() const
{
    // Previous, the name, next, one box free, then the dice.
    return { arrowWidth + gap, 0, juce::jmax (0, getWidth() - 4 * arrowWidth - 2 * gap), getHeight() };
}

void PresetBar::resized()
{
    const auto name = getNameBox();
    previousButton->setBounds (0, 0, arrowWidth, getHeight());
    presetNameLabel->setBounds (name);
    presetNameButton->setBounds (name);
    nextButton->setBounds (name.getRight() + gap, 0, arrowWidth, getHeight());
    randomButton->setBounds (nextButton->getX() + 2 * arrowWidth, 0, arrowWidth, getHeight());
}

void PresetBar::paint (juce::Graphics& g)
{
    g.setColour (hlvn::gui::Palette().blue);
    g.fillRoundedRectangle (getNameBox().toFloat(), 4.0f);
}

void PresetBar::refresh()
{
    const auto presetName = processor->getPresets().getCurrentPresetName();
    // Without this test every call would announce the name to screen readers again, even when
    // nothing had changed.
    if (presetNameLabel->getText() != presetName)
    {
        // The label is set before the announcement, because the button's accessible value is read
        // from it.
        presetNameLabel->setText (presetName, juce::dontSendNotification);
        presetNameButton->setTitle ("Preset: " + presetName);
        presetNameButton->announceValueChange();
    }
}

void PresetBar::buttonClicked (juce::Button* button)
{
    if (button == presetNameButton.get())     showPresetMenu();
    else if (button == previousButton.get())  processor->getPresets().selectPreviousPreset();
    else if (button == nextButton.get())      processor->getPresets().selectNextPreset();
    else if (button == randomButton.get())    randomiseParameters (*processor);
}

void PresetBar::showPresetMenu()
{
    const auto names = getPresetNames();
    const auto current = processor->getPresets().getCurrentPresetName();

    juce::PopupMenu menu;
    // A popup menu is not a child of this bar and would not inherit its look, so it is handed over
    // here.
    menu.setLookAndFeel (&getLookAndFeel());
    for (int i = 0; i < names.size(); ++i)
    {
        // The current preset is marked by colour, not by a tick. The match is by name, so entries
        // with equal names would all be coloured.
        if (names[i] == current)
            menu.addColouredItem (i + 1, names[i], hlvn::gui::Palette().blue, true, false);
        else
            menu.addItem (i + 1, names[i], true, false);
    }

    // The call waits until the menu closes and returns 0 when it is dismissed. Item IDs therefore
    // start at 1, and result 3 loads names[2].
    const int result = menu.showMenu (menuOptions (*presetNameButton, 4));
    if (result > 0)
        processor->getPresets().loadPresetByIndex (names, result - 1);
}

} // namespace vorlane
