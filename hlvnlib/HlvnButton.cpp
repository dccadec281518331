/*
 * Diverts Alt-clicks on a button to its MIDI menu, and builds section-coloured text buttons, image
 * buttons and recoloured power drawings. The makers hand ownership to the caller and read colours
 * from fresh palette values, so they need no particular look to be installed.
 */
#include "HlvnButton.h"

#include "HalvernAudioLook.h"

namespace hlvnlib
{

HlvnButton::HlvnButton() = default;

HlvnButton::~HlvnButton() = default;

void HlvnButton::mouseDown (const juce::MouseEvent& e)
{
    // The base class does not see this press, so opening the menu does not also start a click.
    if (e.mods.isAltDown())
    {
        showCCMenu();
        return;
    }

    juce::Button::mouseDown (e);
}

void applySectionStyle (juce::TextButton& button, juce::Colour sectionColour)
{
    const auto background = hlvn::gui::Palette().controlGrey;
    button.setColour (juce::TextButton::buttonColourId, background);
    button.setColour (juce::TextButton::buttonOnColourId, background);
    button.setColour (juce::TextButton::textColourOnId, sectionColour);
    button.setColour (juce::TextButton::textColourOffId, hlvn::gui::Palette().lightGrey);
}

std::unique_ptr<AccessibleTextButton> makeTextButton (const juce::String& text, juce::Colour sectionColour)
{
    auto button = std::make_unique<AccessibleTextButton>();
    applySectionStyle (*button, sectionColour);
    button->setWantsKeyboardFocus (false);
    button->setButtonText (text);
    return button;
}

std::unique_ptr<juce::DrawableButton> makeImageButton (const juce::Drawable& normal, const juce::Drawable& pressed)
{
    auto button = std::make_unique<juce::DrawableButton> (juce::String(), juce::DrawableButton::ImageFitted);
    // The order is normal, over, down, disabled, then the same four for the on state. The button
    // keeps its own copies, so both drawings may be destroyed afterwards.
    button->setImages (&normal, nullptr, &pressed, nullptr, &pressed, nullptr, &pressed, nullptr);
    button->setEdgeIndent (0);
    button->setWantsKeyboardFocus (false);
    button->setClickingTogglesState (true);
    return button;
}

PowerButtonImages makePowerButtonImages (const hlvn::gui::EmbeddedData& artwork, juce::Colour sectionColour)
{
    const auto artworkColour = hlvn::gui::ArtworkColours().powerButton;
    PowerButtonImages images;

    // Parsed twice because replaceColour changes a drawing in place. Data that cannot be read as
    // an image leaves both pointers null, which callers must expect.
    images.off = juce::Drawable::createFromImageData (artwork.data, artwork.size);
    images.on = juce::Drawable::createFromImageData (artwork.data, artwork.size);

    if (images.off != nullptr)
        images.off->replaceColour (artworkColour, hlvn::gui::Palette().lightGrey);

    if (images.on != nullptr)
        images.on->replaceColour (artworkColour, sectionColour);

    return images;
}

} // namespace hlvnlib
