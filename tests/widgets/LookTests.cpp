// The look-and-feel's own drawing: knob rings and pointer, text-button
// backgrounds, scrollbars, and the one typeface for every font.
#include <cmath>

#include "WidgetTestSupport.h"
#include "hlvnlib/HlvnKnob.h"
#include "editor/EditorStyle.h"

using namespace vorlane::test;
using juce::MathConstants;

namespace
{

constexpr float pi = MathConstants<float>::pi;
const juce::Colour knobColour (0xff4bc89a);

/** A 200 x 200 knob drawn by the look without its drawings: the ring shows on
    a transparent background and the centre is the fallback disc. */
struct KnobFixture
{
    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    std::unique_ptr<hlvnlib::HlvnKnob> knob = hlvnlib::makeKnob (knobColour);
    static constexpr float centre = 100.0f;
    static constexpr float radius = 98.0f; // 200 / 2 - 2

    KnobFixture()
    {
        knob->setLookAndFeel (&look);
        knob->setBounds (0, 0, 200, 200);
    }

    // The knob refers to the look, which is a member too, so the link is cut before either is
    // destroyed.
    ~KnobFixture() { knob->setLookAndFeel (nullptr); }

    juce::Image draw (double value, bool bipolar = false, bool enabled = true)
    {
        // The property is set but not removed again, so a fixture that has drawn a bipolar knob
        // keeps drawing one. Use a new fixture for a normal knob.
        if (bipolar)
            knob->getProperties().set ("bipolar", 1);
        knob->setEnabled (enabled);
        knob->setValue (value, juce::dontSendNotification);
        return renderComponent (*knob);
    }

    /** The pixel at a fraction of the radius along a JUCE angle (clockwise from twelve o'clock). */
    static juce::Colour at (const juce::Image& image, float angle, float fractionOfRadius)
    {
        // Image y grows downwards, hence the minus before the cosine. At 1.5 pi (nine o'clock) and
        // fraction 0.82, d is 80.36 and the pixel is (20, 100).
        const auto d = radius * fractionOfRadius;
        return image.getPixelAt (juce::roundToInt (centre + d * std::sin (angle)),
                                 juce::roundToInt (centre - d * std::cos (angle)));
    }

    static bool ringAt (const juce::Image& image, float angle)
    {
        // 0.82 of the radius lies inside the visible band, between the front disc's edge at 0.75
        // and the wedge's edge at 0.9. The alpha test rules out the unpainted background.
        const auto c = at (image, angle, 0.82f);
        return c.getAlpha() > 0 && isNear (c, knobColour, 3);
    }

    static bool pointerAt (const juce::Image& image, float angle)
    {
        // 0.45 of the radius is on the front disc, so whatever differs clearly from the disc's
        // dark grey there is taken as the pointer.
        return ! isNear (at (image, angle, 0.45f), hlvn::gui::Palette().darkGrey, 10);
    }
};

} // namespace

// Samples the ring and the pointer at chosen angles for each value. A normal knob fills its ring
// from the start of travel up to the value; a bipolar one fills between twelve o'clock and the
// value, on whichever side the value lies.
TEST (KnobDrawing, RingAndPointerFollowTheValue)
{
    struct Case
    {
        const char* name;
        bool bipolar;
        double value;
        // Example: a bipolar 0.25 puts the value at 1.2 + 1.6 * 0.25 = 1.6 pi, so the ring runs
        // from 1.6 to 2.0. The angles 1.65 and 1.95 are inside it, 1.55 and 2.05 outside.
        std::vector<float> ring, noRing; // angles in units of pi
    };

    // Travel from 1.2 pi (seven o'clock) to 2.8 pi (five o'clock); twelve o'clock is 2 pi.
    const std::vector<Case> cases {
        { "normal min", false, 0.0, {}, { 1.25f, 1.6f, 2.0f, 2.4f, 2.75f } },
        { "normal centre", false, 0.5, { 1.25f, 1.6f, 1.95f }, { 2.05f, 2.4f, 2.75f } },
        { "normal max", false, 1.0, { 1.25f, 1.6f, 2.0f, 2.4f, 2.75f }, { 1.0f } },
        { "bipolar min", true, 0.0, { 1.25f, 1.6f, 1.95f }, { 2.05f, 2.4f, 2.75f } },
        { "bipolar below centre", true, 0.25, { 1.65f, 1.8f, 1.95f }, { 1.25f, 1.55f, 2.05f, 2.4f } },
        { "bipolar centre", true, 0.5, {}, { 1.25f, 1.6f, 1.95f, 2.05f, 2.4f, 2.75f } },
        { "bipolar above centre", true, 0.75, { 2.05f, 2.2f, 2.35f }, { 1.6f, 1.95f, 2.45f, 2.75f } },
        { "bipolar max", true, 1.0, { 2.05f, 2.4f, 2.75f }, { 1.25f, 1.6f, 1.95f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // New for each case, because the bipolar property would otherwise carry over to the next
        // one.
        KnobFixture f;
        const auto image = f.draw (c.value, c.bipolar);

        for (auto a : c.ring)
            EXPECT_TRUE (KnobFixture::ringAt (image, a * pi)) << "no ring at " << a << " pi";
        for (auto a : c.noRing)
            EXPECT_FALSE (KnobFixture::ringAt (image, a * pi)) << "ring at " << a << " pi";

        // The 1.6 pi of travel starts at 1.2 pi, so value 0.5 points to 2.0 pi, straight up.
        const auto pointerAngle = (1.2f + 1.6f * (float) c.value) * pi;
        EXPECT_TRUE (KnobFixture::pointerAt (image, pointerAngle));
        // A quarter of pi is 45 degrees. Finding bare disc that far to either side shows that the
        // pointer is narrow and sits at this angle.
        EXPECT_FALSE (KnobFixture::pointerAt (image, pointerAngle + 0.25f * pi));
        EXPECT_FALSE (KnobFixture::pointerAt (image, pointerAngle - 0.25f * pi));
    }
}

TEST (KnobDrawing, RingIsAThinBandWithAlpha204Or102WhenDisabled)
{
    for (const bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        KnobFixture f;
        // At full value the ring covers the whole travel, so 1.5 pi is inside it, while the
        // pointer is far away at 2.8 pi.
        const auto image = f.draw (1.0, false, enabled);
        const auto angle = 1.5f * pi;

        const auto ring = KnobFixture::at (image, angle, 0.82f);
        // 204 is 80% of 255 and 102 is 40%, so disabling halves the ring's opacity.
        EXPECT_EQ (ring.getAlpha(), enabled ? 204 : 102);
        EXPECT_TRUE (isNear (ring, knobColour, 3));

        // Band from 0.75 r (front disc) to 0.9 r (wedge edge); nothing outside it.
        EXPECT_EQ (KnobFixture::at (image, angle, 0.95f).getAlpha(), 0);
        EXPECT_TRUE (isNear (KnobFixture::at (image, angle, 0.7f), hlvn::gui::Palette().darkGrey, 1));

        // The pointer has the ring's colour over the disc.
        const auto pointer = KnobFixture::at (image, 2.8f * pi, 0.45f);
        // The disc beneath is opaque, so the pointer's alpha shows up as a blend: enabled, four
        // fifths knob colour and one fifth dark grey; disabled, two fifths and three fifths.
        const auto expected = hlvn::gui::Palette().darkGrey.overlaidWith (knobColour.withAlpha ((juce::uint8) (enabled ? 204 : 102)));
        EXPECT_TRUE (isNear (pointer, expected, 3));
    }
}

TEST (KnobDrawing, DrawingsFillTheKnobSquare)
{
    auto look = makeLookWithKnobDrawings();
    auto knob = hlvnlib::makeKnob (knobColour);
    knob->setLookAndFeel (look.get());
    knob->setBounds (0, 0, 200, 120); // square of side 2r = 116 centred at (100, 60)
    knob->setValue (0.0);
    const auto image = renderComponent (*knob);
    // Detached as soon as the picture is taken; the checks below read only the image.
    knob->setLookAndFeel (nullptr);

    // Black rim of the back drawing just inside r = 58, nothing outside it.
    EXPECT_TRUE (isNear (image.getPixelAt (100, 3), juce::Colours::black, 2));
    // The smaller side sets the radius: 120 / 2 - 2 = 58. The circle's top is therefore at y = 60
    // - 58 = 2 and its left edge at x = 100 - 58 = 42, which leaves (100, 0) and (40, 60) outside.
    EXPECT_EQ (image.getPixelAt (100, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (40, 60).getAlpha(), 0);
    // The front drawing's grey centre.
    EXPECT_TRUE (isNear (image.getPixelAt (80, 60), juce::Colour (0xff1c1c1c), 2));
}

TEST (ButtonBackground, DarkerWhileHeldUnchangedOnHoverHalfTransparentWhenDisabled)
{
    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 60, 30);
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff808080));

    const auto centreWith = [&] (juce::Button::ButtonState state, bool enabled) {
        // Enablement is set before the state because JUCE's button works out its state again when
        // enablement changes, which would overwrite a state set earlier.
        button.setEnabled (enabled);
        button.setState (state);
        // The button has no text, so the centre pixel shows the background alone.
        return renderComponent (button).getPixelAt (30, 15);
    };

    const auto idle = centreWith (juce::Button::buttonNormal, true);
    EXPECT_EQ (idle, juce::Colour (0xff808080));
    EXPECT_EQ (centreWith (juce::Button::buttonOver, true), idle);

    const auto held = centreWith (juce::Button::buttonDown, true);
    // Idle grey 0x80 has a brightness of about 0.50, so a held button should come out at about
    // 0.35.
    EXPECT_NEAR (held.getBrightness(), idle.getBrightness() * 0.7f, 0.01f);
    EXPECT_EQ (held.getAlpha(), 255);

    const auto disabled = centreWith (juce::Button::buttonNormal, false);
    // Half of 255 is 127.5, rounded up to 128. The check after it shows that only the opacity
    // changes, not the colour.
    EXPECT_EQ (disabled.getAlpha(), 128);
    EXPECT_TRUE (isNear (disabled, idle, 2));

    button.setLookAndFeel (nullptr);
}

TEST (ButtonBackground, OutlinedRoundedCornersSquareWhereConnected)
{
    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    juce::TextButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, 60, 30);

    // Samples one pixel in from each top corner. A rounded corner covers little of that pixel, so
    // its alpha stays below half; a square corner fills it completely.
    const auto topLeftAndRight = [&] (int flags) {
        button.setConnectedEdges (flags);
        const auto image = renderComponent (button);
        return std::make_pair (image.getPixelAt (1, 1).getAlpha(), image.getPixelAt (58, 1).getAlpha());
    };

    const auto plain = topLeftAndRight (0);
    EXPECT_LT (plain.first, 128);
    EXPECT_LT (plain.second, 128);

    const auto left = topLeftAndRight (juce::Button::ConnectedOnLeft);
    // The right corner must stay rounded here: a connection squares the corners on its own side
    // only.
    EXPECT_EQ (left.first, 255);
    EXPECT_LT (left.second, 128);

    const auto both = topLeftAndRight (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    EXPECT_EQ (both.first, 255);
    EXPECT_EQ (both.second, 255);

    // The outline is the combo-box outline colour.
    button.setConnectedEdges (0);
    // (30, 0) is the middle of the top edge, well away from both rounded corners.
    EXPECT_TRUE (isNear (renderComponent (button).getPixelAt (30, 0), look.palette.outlineGrey, 12));

    button.setLookAndFeel (nullptr);
}

TEST (Scrollbar, SlotInsetOnlyFrom16PixelsAndThumbOneFurther)
{
    struct Case
    {
        bool vertical;
        int width, height;
        // The size that matters is the one across the bar: the width when vertical, the height
        // when horizontal. At 16 or more the slot is inset by 1, at 15 or less by 0.
        int slotInset;
    };

    const Case cases[] { { true, 20, 100, 1 }, { true, 16, 100, 1 }, { true, 15, 100, 0 }, { true, 12, 100, 0 },
                         { false, 100, 20, 1 }, { false, 100, 12, 0 } };

    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    const auto light = look.palette.lightGrey;
    const auto dark = look.palette.darkGrey;
    const int thumbStart = 30, thumbSize = 40;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        juce::ScrollBar bar (c.vertical);

        const auto draw = [&] (bool over, bool down) {
            juce::Image image (juce::Image::ARGB, c.width, c.height, true);
            juce::Graphics g (image);
            // Calls the look directly, so the thumb's place and the hover and press flags are
            // passed in and the bar needs neither a range nor a mouse.
            look.drawScrollbar (g, bar, 0, 0, c.width, c.height, c.vertical, thumbStart, thumbSize, over, down);
            return image;
        };

        const auto image = draw (false, false);
        // (along, across) -> pixel, whichever way the bar runs.
        const auto px = [&] (int along, int across) {
            return c.vertical ? image.getPixelAt (across, along) : image.getPixelAt (along, across);
        };

        // Example for a bar 20 wide: the slot inset is 1 and the thumb inset 2, so the thumb
        // begins at 30 + 2 = 32 along the bar. Pixel 31 must still be light and pixel 34 dark.
        const int thumbInset = c.slotInset + 1;
        const int across = (c.vertical ? c.width : c.height) / 2;

        // Position 15 lies before the thumb. On the outermost pixel an inset slot leaves the dark
        // bar showing, while a slot without inset reaches the edge and is light.
        EXPECT_TRUE (isNear (px (15, 0), c.slotInset == 1 ? dark : light, 2));
        EXPECT_TRUE (isNear (px (15, across), light, 2));
        EXPECT_TRUE (isNear (px (thumbStart + thumbInset - 1, across), light, 16));
        EXPECT_TRUE (isNear (px (thumbStart + thumbInset + 2, across), dark, 16));
        // Half way along the thumb, one pixel outside its side: light slot must remain visible
        // there.
        EXPECT_TRUE (isNear (px (thumbStart + thumbSize / 2, thumbInset - 1), light, 16));
        EXPECT_TRUE (isNear (px (thumbStart + thumbSize / 2, across), dark, 2));

        // Hover and press change nothing.
        const auto pressed = draw (true, true);
        EXPECT_EQ (countDifferentPixels (image, pressed), 0);
    }
}

TEST (Typeface, EveryFontRequestGetsTheEmbeddedRobotoMedium)
{
    // Fonts already resolved by the framework's own look must not stick.
    const auto freshFonts = [] {
        // Builds new Font objects at each call, because a Font keeps the typeface it has resolved.
        return std::vector<juce::Font> { juce::Font (16.0f, juce::Font::bold), juce::Font (16.0f, juce::Font::italic),
                                         juce::Font ("Liberation Mono", 16.0f, juce::Font::plain) };
    };
    // JUCE caches typefaces by font name and style. Resolving these fonts now fills that cache, so
    // the same requests at the end would return the old typefaces if installing the look did not
    // take over.
    for (auto& font : freshFonts())
        font.getTypefacePtr();

    hlvn::gui::HalvernAudioLook look { vorlane::embeddedTypeface() };
    ASSERT_NE (look.typeface, nullptr);
    EXPECT_EQ (look.typeface->getName(), "Roboto");

    // Covers the default family, a named one and the monospaced one, with several sizes and
    // styles; none of these may influence which typeface comes back.
    const juce::Font requests[] { juce::Font (10.0f), juce::Font (17.0f, juce::Font::bold),
                                  juce::Font (12.0f, juce::Font::italic | juce::Font::bold),
                                  juce::Font ("DejaVu Serif", 30.0f, juce::Font::plain),
                                  juce::Font (juce::Font::getDefaultMonospacedFontName(), 8.0f, juce::Font::underlined) };

    for (const auto& font : requests)
        EXPECT_EQ (look.getTypefaceForFont (font), look.typeface) << font.getTypefaceName();

    // Installed as the default look, it serves the text every widget draws.
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    for (auto& font : freshFonts())
        EXPECT_EQ (font.getTypefacePtr(), look.typeface) << font.getTypefaceName();
    // The default look is global and this one is a local, so it has to be uninstalled before it
    // goes out of scope, or later widgets would draw with a destroyed object.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
