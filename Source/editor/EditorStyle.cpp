/*
 * Supplies what the editor's panels share in drawing and layout: section backgrounds, labels,
 * caption positions, power buttons, menu options and two embedded resources. The functions keep no
 * state between calls, but captionUnder reads bounds that the knob must already have.
 */
#include "EditorStyle.h"

#include "BinaryData.h"
#include "hlvnlib/HalvernAudioLook.h"

namespace vorlane
{

hlvn::gui::EmbeddedData embeddedTypeface()
{
    return { BinaryData::RobotoMedium_ttf, (size_t) BinaryData::RobotoMedium_ttfSize };
}

hlvn::gui::EmbeddedData powerButtonArtwork()
{
    return { BinaryData::ActiveOn_button_svg, (size_t) BinaryData::ActiveOn_button_svgSize };
}

void drawSection (juce::Graphics& g, juce::Rectangle<int> area, bool withTitle)
{
    const hlvn::gui::Palette palette;
    const auto x = (float) area.getX(), y = (float) area.getY();
    const auto w = (float) area.getWidth(), h = (float) area.getHeight();

    g.setColour (palette.frameGrey);
    // The frame is what remains visible of this fill once the second, inset one pixel further, is
    // painted over it. The jmax calls keep tiny areas from giving negative sizes.
    g.fillRect (x + 1.0f, y + 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f));
    g.setColour (palette.darkestGrey);
    g.fillRect (x + 2.0f, y + 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f));

    if (withTitle)
    {
        g.setColour (palette.outlineGrey);
        g.fillRect (x + 2.0f, y + 2.0f, juce::jmax (0.0f, w - 4.0f), (float) titleBand);
    }
}

std::unique_ptr<juce::Label> makeSectionLabel (const juce::String& text, juce::Colour colour, float height)
{
    auto label = hlvn::gui::makeLabel (text);
    label->setColour (juce::Label::textColourId, colour);
    label->setFont (juce::Font (height));
    return label;
}

juce::Rectangle<int> captionUnder (const juce::Component& knob)
{
    // The fixed offsets suit a 46-pixel knob: 5 + 46 + 5 = 56 wide, starting 2 pixels below its
    // bottom edge. A knob of another size would get an off-centre caption.
    return { knob.getX() - 5, knob.getY() + 48, 56, 16 };
}

std::unique_ptr<juce::DrawableButton> makePowerButton (const hlvnlib::PowerButtonImages& images)
{
    // It toggles with each click.
    return hlvnlib::makeImageButton (*images.off, *images.on);
}

juce::PopupMenu::Options menuOptions (juce::Component& target, int columns)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&target)
        .withItemThatMustBeVisible (1)
        .withMinimumWidth (40)
        .withStandardItemHeight (18)
        .withMaximumNumColumns (columns);
}

} // namespace vorlane
