#include "PresetBar.h"

#include "BinaryData.h"
#include "hlvnlib/HalvernAudioLook.h"
#include "hlvnlib/HlvnButton.h"

namespace vorlane
{

std::unique_ptr<juce::DrawableButton> makeBarButton (const void* svgData, int svgSize)
{
    const auto barColour = hlvn::gui::Palette().blue;
    auto normal = juce::Drawable::createFromImageData (svgData, (size_t) svgSize);
    auto pressed = juce::Drawable::createFromImageData (svgData, (size_t) svgSize);
    normal->replaceColour (hlvn::gui::ArtworkColours().icon, barColour);
    pressed->replaceColour (hlvn::gui::ArtworkColours().icon, barColour.withMultipliedBrightness (0.8f));

    auto button = hlvnlib::makeImageButton (*normal, *pressed);
    button->setClickingTogglesState (false);
    return button;
}

PresetBar::PresetBar()
    : presetNameButton (hlvnlib::makeTextButton ({}, colour)),
      previousButton (makeBarButton (BinaryData::Prev_svg, BinaryData::Prev_svgSize)),
      nextButton (makeBarButton (BinaryData::Next_svg, BinaryData::Next_svgSize)),
      presetNameLabel (hlvn::gui::makeLabel ({})),
      randomButton (makeBarButton (BinaryData::Rnd_svg, BinaryData::Rnd_svgSize))
{
    presetNameLabel->setColour (juce::Label::textColourId, juce::Colours::black);
    presetNameLabel->setFont (juce::Font (16.0f));

    // The disk is drawn in the bar colour already; darken it while held.
    auto disk = juce::Drawable::createFromImageData (BinaryData::DiskIco_svg, (size_t) BinaryData::DiskIco_svgSize);
    auto diskDown = disk->createCopy();
    const auto diskColour = hlvn::gui::ArtworkColours().disk;
    diskDown->replaceColour (diskColour, diskColour.withMultipliedBrightness (0.8f));
    saveButton = hlvnlib::makeImageButton (*disk, *diskDown);
    saveButton->setClickingTogglesState (false);

    presetNameButton->setTitle ("Preset");
    previousButton->setTitle ("Previous preset");
    nextButton->setTitle ("Next preset");
    randomButton->setTitle ("Randomise");
    saveButton->setTitle ("Save preset");
    for (auto* b : { previousButton.get(), nextButton.get(), randomButton.get(), saveButton.get() })
        b->setTooltip (b->getTitle());
}

juce::String sanitisePresetName (const juce::String& typed)
{
    auto name = juce::File::createLegalFileName (typed.trim());
    name = name.removeCharacters ("/\\").trim();
    while (name.startsWithChar ('.') || name.startsWithChar (' '))
        name = name.substring (1);
    if (name.endsWithIgnoreCase (".vnpr"))
        name = name.dropLastCharacters (5).trim();
    return name.substring (0, 64).trim();
}

} // namespace vorlane
