// Section-style text buttons, the invisible button and the power button images.
#include "WidgetTestSupport.h"
#include "hlvnlib/HlvnButton.h"
#include "widgets/TransparentButton.h"
#include "editor/EditorStyle.h"

using namespace vorlane::test;

namespace
{
const juce::Colour sectionColour (0xffd8504d);

// Any alpha above zero counts, so a single faintly painted pixel is enough to fail a check that
// expects none.
bool opaque (juce::Colour c) { return c.getAlpha() > 0; }
} // namespace

TEST (TransparentButton, DrawsNothingWhateverItsColoursButStillClicks)
{
    // Declared before the button so that it is destroyed after it: setLookAndFeel keeps a
    // reference and takes no ownership.
    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    vorlane::TransparentButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 60, 24);
    button.setButtonText ("FREE");
    // Strong colours for the background in both toggle states and for the text, so that anything
    // the button paints would show up in the pixel count.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::green);
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button.setClickingTogglesState (true);

    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        const auto image = renderComponent (button);
        EXPECT_EQ (countPixels (image, image.getBounds(), opaque), 0);
    }

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // triggerClick posts the click as a message, so the count stays at 0 until pumpMessages has
    // run the loop.
    button.triggerClick();
    pumpMessages();
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.getToggleState());

    button.setLookAndFeel (nullptr);
}

TEST (TextButton, SectionStyleShowsTheStateInItsTextColourOnly)
{
    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    auto button = hlvnlib::makeTextButton ("PRESET", sectionColour);
    button->setLookAndFeel (&look);
    button->setBounds (0, 0, 120, 30);
    EXPECT_FALSE (button->getWantsKeyboardFocus());

    // Renders the button afresh at each call, so the count reflects the toggle state at that
    // moment. Blended edge pixels of the letters fall outside the tolerance and are not counted.
    const auto textPixels = [&] (juce::Colour colour) {
        const auto image = renderComponent (*button);
        return countPixels (image, image.getBounds(), [&] (juce::Colour c) { return isNear (c, colour, 3); });
    };

    // Taken near the left edge, half way down the 30-pixel height, while the button is off. The
    // same pixel is read again once it is on, to show that the background does not follow the
    // state.
    const auto backgroundOff = renderComponent (*button).getPixelAt (4, 15);
    EXPECT_GT (textPixels (look.palette.lightGrey), 20);
    EXPECT_EQ (textPixels (sectionColour), 0);

    button->setToggleState (true, juce::dontSendNotification);
    EXPECT_GT (textPixels (sectionColour), 20);
    EXPECT_EQ (textPixels (look.palette.lightGrey), 0);
    EXPECT_EQ (renderComponent (*button).getPixelAt (4, 15), backgroundOff);
    EXPECT_EQ (backgroundOff, juce::Colour (0xff272727));

    button->setLookAndFeel (nullptr);
}

TEST (PowerButton, ColouredWhileHeldOrOnGreyOtherwise)
{
    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    const auto images = hlvnlib::makePowerButtonImages (vorlane::powerButtonArtwork(), sectionColour);
    // Both pictures are dereferenced below, so a failed load has to end the test here.
    ASSERT_NE (images.off, nullptr);
    ASSERT_NE (images.on, nullptr);

    auto button = hlvnlib::makeImageButton (*images.off, *images.on);
    button->setLookAndFeel (&look);
    button->setBounds (0, 0, 80, 80);

    struct Case
    {
        bool on;
        juce::Button::ButtonState state;
        bool coloured;
    };

    // The rule behind the table is coloured = on or held: hovering alone leaves an off button
    // grey, and pressing colours it before the click has toggled anything.
    const Case cases[] { { false, juce::Button::buttonNormal, false }, { false, juce::Button::buttonOver, false },
                         { false, juce::Button::buttonDown, true },    { true, juce::Button::buttonNormal, true },
                         { true, juce::Button::buttonOver, true },     { true, juce::Button::buttonDown, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + " state " + juce::String ((int) c.state));
        button->setToggleState (c.on, juce::dontSendNotification);
        button->setState (c.state);
        const auto image = renderComponent (*button);

        const auto expected = c.coloured ? sectionColour : look.palette.lightGrey;
        const auto other = c.coloured ? look.palette.lightGrey : sectionColour;
        // Full alpha is required so that half-covered pixels at the symbol's edge count for
        // neither colour.
        const auto isExpected = [&] (juce::Colour p) { return p.getAlpha() == 255 && isNear (p, expected, 2); };
        const auto isOther = [&] (juce::Colour p) { return p.getAlpha() == 255 && isNear (p, other, 2); };

        // Only the symbol shows: no background, no hover highlight.
        EXPECT_GT (countPixels (image, image.getBounds(), isExpected), 150);
        EXPECT_EQ (countPixels (image, image.getBounds(), isOther), 0);
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    }

    // A plain click toggles it.
    button->setState (juce::Button::buttonNormal);
    // The last case left the button on, so it is set to off first; the click then has to bring it
    // to on. Nothing in this test enables toggling, so the button must come from makeImageButton
    // with that already set.
    button->setToggleState (false, juce::dontSendNotification);
    button->triggerClick();
    pumpMessages();
    EXPECT_TRUE (button->getToggleState());

    button->setLookAndFeel (nullptr);
}
