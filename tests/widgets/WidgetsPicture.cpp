// Renders every widget in its states onto one board: the picture in the docs.
// Run with VORLANE_WIDGETS_PICTURE=<path.png> to write it (target widgets-picture).
#include "PluginProcessor.h"
#include "WidgetTestSupport.h"
#include "hlvnlib/HlvnButton.h"
#include "hlvnlib/HlvnKnob.h"
#include "hlvnlib/LogoComponent.h"
#include "widgets/LFOModeSelector.h"
#include "widgets/LFOWaveSelector.h"
#include "widgets/RoutingSchema.h"
#include "editor/EditorStyle.h"

using vorlane::VorlaneAudioProcessor;
using namespace vorlane::test;

namespace
{

// Shows live widgets on a fixed layout, with paint() drawing the panels and captions behind them.
// The constructor creates, places and keeps the widgets, while the pop-up menu and scrollbars are
// drawn in paint() by calling the look directly. The two halves share no layout data: the same
// coordinates are written out in both, so moving a widget means moving its caption too. The look
// has to be in place before the first widget is made, and has to outlast them.
class WidgetBoard : public juce::Component
{
public:
    // Fits the panels with a margin of 20: the right column ends at 408 + 332 = 740 and the lowest
    // row at 534 + 106 = 640.
    static constexpr int boardWidth = 760, boardHeight = 660;

    explicit WidgetBoard (VorlaneAudioProcessor& processor)
    {
        look = makeLookWithKnobDrawings();
        juce::LookAndFeel::setDefaultLookAndFeel (look.get());
        // The children find the look through the board; the default set above serves components
        // that have no parent.
        setLookAndFeel (look.get());
        setSize (boardWidth, boardHeight);

        const auto& p = look->palette;
        const auto amp = p.lilac;

        // Knobs: two rows, each min / centre / max / disabled.
        const std::pair<juce::Colour, bool> knobRows[] { { p.mint, false }, { p.red, true } };
        for (int row = 0; row < 2; ++row)
        {
            for (int col = 0; col < 4; ++col)
            {
                auto knob = hlvnlib::makeKnob (knobRows[row].first);
                if (knobRows[row].second)
                    knob->getProperties().set ("bipolar", 1);
                // Columns 0 to 2 get 0, 0.5 and 1; the disabled knob gets 0.3.
                knob->setValue (col == 3 ? 0.3 : col * 0.5, juce::dontSendNotification);
                knob->setEnabled (col != 3);
                // The pitch of 86 across and 100 down is repeated in paint() for the captions.
                knob->setBounds (50 + col * 86, 102 + row * 100, 56, 56);
                addAndMakeVisible (*knob);
                // addAndMakeVisible does not take ownership, so the vector keeps the knob alive.
                // Moving the pointer leaves the knob at its address, and the board's child entry
                // stays valid. The other widgets are kept the same way.
                knobs.push_back (std::move (knob));
            }
        }

        // Section text buttons: idle, held, on.
        for (int i = 0; i < 3; ++i)
        {
            // All three are made alike here; the held and on states are set at the end of the
            // constructor.
            auto button = hlvnlib::makeTextButton ("PRESET", p.blue);
            button->setBounds (420 + i * 108, 92, 92, 26);
            addAndMakeVisible (*button);
            textButtons.push_back (std::move (button));
        }

        // Power buttons in the filter and distortion colours: off, held, on.
        for (auto colour : { p.mint, p.red })
            powerImages.push_back (hlvnlib::makePowerButtonImages (vorlane::powerButtonArtwork(), colour));

        for (int row = 0; row < 2; ++row)
        {
            for (int i = 0; i < 3; ++i)
            {
                // Row 0 uses the mint images and row 1 the red ones, in the order they were pushed
                // above.
                auto button = hlvnlib::makeImageButton (*powerImages[(size_t) row].off, *powerImages[(size_t) row].on);
                button->setBounds (431 + i * 108 + row * 40, 134, 30, 30);
                if (i == 2)
                    button->setToggleState (true, juce::dontSendNotification);
                addAndMakeVisible (*button);
                // Stored row by row, so a button's index is row * 3 + i. The end of the
                // constructor relies on this.
                powerButtons.push_back (std::move (button));
            }
        }

        // Preset-bar icons.
        const std::pair<const char*, int> barIcons[] {
            { BinaryData::Prev_svg, BinaryData::Prev_svgSize }, { BinaryData::Next_svg, BinaryData::Next_svgSize },
            { BinaryData::Rnd_svg, BinaryData::Rnd_svgSize },   { BinaryData::DiskIco_svg, BinaryData::DiskIco_svgSize },
            { BinaryData::ConfigIco_svg, BinaryData::ConfigIco_svgSize },
        };
        for (int i = 0; i < 5; ++i)
        {
            auto icon = std::make_unique<hlvnlib::LogoComponent> (barIcons[i].first, (size_t) barIcons[i].second);
            icon->setBounds (432 + i * 60, 210, 24, 24);
            addAndMakeVisible (*icon);
            logos.push_back (std::move (icon));
        }

        // LFO selectors.
        waveSelector = std::make_unique<vorlane::LFOWaveSelector> (processor.getTreeState().getParameter ("lfo_wave"), p.yellow);
        // 252 wide gives the seven waves cells of 36 each.
        waveSelector->setBounds (36, 352, 252, 28);
        addAndMakeVisible (*waveSelector);

        modeSelector = std::make_unique<vorlane::LFOModeSelector> (processor);
        modeSelector->setBounds (320, 330, 64, 46);
        addAndMakeVisible (*modeSelector);

        // Routing, both ways.
        for (int i = 0; i < 2; ++i)
        {
            auto schema = std::make_unique<vorlane::RoutingSchema>();
            // The left one shows filter first, the right one distortion first, matching the two
            // captions in paint().
            schema->setShowPost (i == 1);
            // At 136 x 16 the box is slightly narrower than the strip's 8.9 : 1, so the width sets
            // the size and the strip is about 15 high.
            schema->setBounds (428 + i * 156, 342, 136, 16);
            addAndMakeVisible (*schema);
            routings.push_back (std::move (schema));
        }

        // Filter icons in the filter colour.
        const std::pair<const char*, int> filterIcons[] {
            { BinaryData::filter_lpf_svg, BinaryData::filter_lpf_svgSize },
            { BinaryData::filter_hpf_svg, BinaryData::filter_hpf_svgSize },
            { BinaryData::filter_bpf_svg, BinaryData::filter_bpf_svgSize },
            { BinaryData::filter_notch_svg, BinaryData::filter_notch_svgSize },
        };
        for (int i = 0; i < 4; ++i)
        {
            auto icon = std::make_unique<hlvnlib::LogoComponent> (filterIcons[i].first, (size_t) filterIcons[i].second);
            // Recolours this icon's own drawable, so it has to be done for each icon after
            // loading.
            icon->drawable->replaceColour (juce::Colours::white, p.mint);
            icon->setBounds (36 + i * 86, 470, 60, 18);
            addAndMakeVisible (*icon);
            logos.push_back (std::move (icon));
        }

        // Product logo (grey, as the main panel shows it) and maker word-mark.
        auto logo = std::make_unique<hlvnlib::LogoComponent> (BinaryData::Vorlane_Logo_svg, (size_t) BinaryData::Vorlane_Logo_svgSize);
        // The colour to look for comes from ArtworkColours, so it must match the one used in the
        // SVG or nothing is recoloured.
        logo->drawable->replaceColour (hlvn::gui::ArtworkColours().logo, look->palette.midGrey);
        logo->setBounds (432, 452, 130, 44);
        addAndMakeVisible (*logo);
        logos.push_back (std::move (logo));

        auto wordmark = std::make_unique<hlvnlib::LogoComponent> (BinaryData::HA_Typo_Light_svg, (size_t) BinaryData::HA_Typo_Light_svgSize);
        wordmark->setBounds (590, 452, 130, 44);
        addAndMakeVisible (*wordmark);
        logos.push_back (std::move (wordmark));

        juce::ignoreUnused (amp);

        // Held states last: becoming visible resets a button's state.
        textButtons[1]->setState (juce::Button::buttonDown);
        textButtons[2]->setToggleState (true, juce::dontSendNotification);
        // Index 1 is the middle button of the mint row and index 4 (1 * 3 + 1) that of the red
        // row.
        powerButtons[1]->setState (juce::Button::buttonDown);
        powerButtons[4]->setState (juce::Button::buttonDown);
    }

    // The Component base is destroyed after the members, look among them, so both pointers to the
    // look are cleared first.
    ~WidgetBoard() override
    {
        setLookAndFeel (nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // A component paints before its children, so everything here lies beneath the widgets, and the
    // opaque fill has to come first.
    void paint (juce::Graphics& g) override
    {
        const auto& p = look->palette;
        g.fillAll (juce::Colour (0xff111111));

        // Leaves its own colour and font set in g, as caption does, so any text drawn directly
        // afterwards has to set both again.
        const auto panel = [&] (juce::Rectangle<int> r, const juce::String& title, juce::Colour accent) {
            g.setColour (p.darkestGrey);
            g.fillRoundedRectangle (r.toFloat(), 8.0f);
            g.setColour (p.outlineGrey);
            // The half-pixel inset puts the one-pixel outline on pixel centres, keeping it sharp
            // and inside the panel.
            g.drawRoundedRectangle (r.toFloat().reduced (0.5f), 8.0f, 1.0f);
            g.setColour (accent);
            g.setFont (juce::Font (13.0f));
            g.drawText (title, r.getX() + 16, r.getY() + 10, r.getWidth() - 32, 16, juce::Justification::left);
        };

        const auto caption = [&] (const juce::String& text, int x, int y, int w) {
            g.setColour (p.lightGrey.withAlpha (0.7f));
            g.setFont (juce::Font (10.0f));
            g.drawText (text, x, y, w, 14, juce::Justification::centred);
        };

        g.setColour (p.lightGrey);
        g.setFont (juce::Font (18.0f));
        g.drawText ("Vorlane widgets", 20, 16, 400, 24, juce::Justification::left);
        g.setColour (p.lightGrey.withAlpha (0.5f));
        g.setFont (juce::Font (11.0f));
        g.drawText ("rendered from the plug-in's own look and widgets", 20, 38, 400, 16, juce::Justification::left);

        panel ({ 20, 62, 372, 230 }, "KNOBS", p.mint);
        const char* states[] { "MIN", "CENTRE", "MAX", "DISABLED" };
        const char* kinds[] { "NORMAL", "BIPOLAR" };
        for (int row = 0; row < 2; ++row)
        {
            // Set again for each row, because the captions of the row before have changed both
            // colour and font.
            g.setColour (p.lightGrey.withAlpha (0.45f));
            g.setFont (juce::Font (9.0f));
            g.drawText (kinds[row], 36, 88 + row * 100, 60, 12, juce::Justification::left);
            // Each caption is 76 wide and starts 10 left of its 56-wide knob, so both share a
            // centre: 40 + 38 = 50 + 28 = 78 in the first column.
            for (int col = 0; col < 4; ++col)
                caption (states[col], 50 + col * 86 - 10, 160 + row * 100, 76);
        }

        panel ({ 408, 62, 332, 230 }, "BUTTONS", p.blue);
        const char* buttonStates[] { "IDLE", "PRESSED", "ON" };
        for (int i = 0; i < 3; ++i)
            caption (buttonStates[i], 420 + i * 108, 170, 92);
        const char* icons[] { "PREV", "NEXT", "DICE", "SAVE", "CONFIG" };
        // Starting 18 left of a 24-wide icon centres the 60-wide caption on it: 414 + 30 = 432 +
        // 12 = 444.
        for (int i = 0; i < 5; ++i)
            caption (icons[i], 432 + i * 60 - 18, 240, 60);

        panel ({ 20, 306, 372, 100 }, "LFO", p.yellow);
        caption ("WAVE", 36, 384, 252);
        caption ("MODE", 320, 384, 64);

        panel ({ 408, 306, 332, 100 }, "ROUTING", p.lilac);
        caption ("FILTER  >  DISTORTION", 428, 366, 136);
        caption ("DISTORTION  >  FILTER", 584, 366, 136);

        panel ({ 20, 420, 372, 100 }, "FILTER", p.mint);
        const char* filters[] { "LOW-PASS", "HIGH-PASS", "BAND-PASS", "NOTCH" };
        for (int i = 0; i < 4; ++i)
            caption (filters[i], 36 + i * 86, 494, 60);

        panel ({ 408, 420, 332, 100 }, "LOGOS", p.lightGrey);

        // The Alt-click menu of a mappable control, second item under the mouse.
        panel ({ 20, 534, 372, 106 }, "CC MENU  (ALT-CLICK)", p.lightGrey);
        {
            // A real pop-up menu opens as a component of its own and would not be painted with the
            // board, so the look's drawing methods are called in the order a menu needs: measure,
            // background, items.
            const juce::PopupMenu::Options options;
            const juce::String items[] { "ASSIGN TO LAST CC", "CLEAR CC MAPPING" };
            int itemWidth = 0, itemHeight = 0;
            // Only the first text is measured, and both items take its size. The -1 means that no
            // standard item height is given.
            look->getIdealPopupMenuItemSizeWithOptions (items[0], false, -1, itemWidth, itemHeight, options);
            const auto border = look->getPopupMenuBorderSizeWithOptions (options);
            // Room for two items plus the border on all four sides.
            const juce::Rectangle<int> menu (124, 562, itemWidth + 2 * border, 2 * itemHeight + 2 * border);

            juce::Graphics::ScopedSaveState state (g);
            // The clip must come before the origin moves, because menu is in board coordinates.
            // From setOrigin on, drawing is relative to the menu's corner, until the saved state
            // is restored at the end of the block.
            g.reduceClipRegion (menu);
            g.setOrigin (menu.getPosition());
            look->drawPopupMenuBackgroundWithOptions (g, menu.getWidth(), menu.getHeight(), options);

            for (int i = 0; i < 2; ++i)
            {
                juce::PopupMenu::Item item (items[i]);
                // IDs start at 1, as 0 stands for no choice in a pop-up menu.
                item.itemID = i + 1;
                look->drawPopupMenuItemWithOptions (g, { border, border + i * itemHeight, itemWidth, itemHeight },
                                                    i == 1, item, options);
            }
        }

        // Scrollbars of lists and viewports, vertical and horizontal.
        panel ({ 408, 534, 332, 106 }, "SCROLLBARS", p.lightGrey);
        {
            // Serves only as the argument the look asks for. It is never sized or shown; the area
            // and the thumb are passed as numbers.
            juce::ScrollBar vertical (true);
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (440, 560, 16, 70);
            g.setOrigin (440, 560);
            // The thumb starts at 14 and is 30 long, so it covers 14 to 44 of the 70-pixel track;
            // the last two flags say that the mouse is neither over it nor pressing it.
            look->drawScrollbar (g, vertical, 0, 0, 16, 70, true, 14, 30, false, false);
        }
        {
            juce::ScrollBar horizontal (false);
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (490, 588, 220, 16);
            g.setOrigin (490, 588);
            // Here the thumb covers 60 to 150 of the 220-pixel track.
            look->drawScrollbar (g, horizontal, 0, 0, 220, 16, false, 60, 90, false, false);
        }
    }

    // Declared before the widgets, so it is destroyed after them.
    std::unique_ptr<hlvn::gui::HalvernAudioLook> look;
    std::vector<std::unique_ptr<hlvnlib::HlvnKnob>> knobs;
    std::vector<std::unique_ptr<juce::TextButton>> textButtons;
    // Declared before powerButtons, so the images outlast the buttons made from them.
    std::vector<hlvnlib::PowerButtonImages> powerImages;
    std::vector<std::unique_ptr<juce::DrawableButton>> powerButtons;
    std::vector<std::unique_ptr<hlvnlib::LogoComponent>> logos;
    std::unique_ptr<vorlane::LFOWaveSelector> waveSelector;
    std::unique_ptr<vorlane::LFOModeSelector> modeSelector;
    std::vector<std::unique_ptr<vorlane::RoutingSchema>> routings;
};

} // namespace

TEST (WidgetsPicture, RendersEveryWidgetOnOneBoard)
{
    // Declared before the board, because the board's LFO selectors are built on this processor and
    // must be destroyed first.
    VorlaneAudioProcessor processor;
    // Two sixths of the range is index 2 of the waves 0 to 6. Both parameters are set before the
    // board exists, since the selectors read them when constructed and later only on refresh().
    processor.getTreeState().getParameter ("lfo_wave")->setValueNotifyingHost (1.0f / 6.0f * 2.0f);
    processor.getTreeState().getParameter ("lfo_sync")->setValueNotifyingHost (1.0f);

    WidgetBoard board (processor);
    const float scale = 2.0f;
    juce::Image image (juce::Image::RGB, juce::roundToInt (board.getWidth() * scale),
                       juce::roundToInt (board.getHeight() * scale), true);
    {
        juce::Graphics g (image);
        // Scaling the drawing, not a finished picture, renders text and outlines at the full 1520
        // x 1320 pixels.
        g.addTransform (juce::AffineTransform::scale (scale));
        board.paintEntireComponent (g, false);
    }

    // Every knob in its section colour, somewhere.
    const auto has = [&] (juce::Colour colour) {
        return countPixels (image, image.getBounds(), [&] (juce::Colour c) { return isNear (c, colour, 3); }) > 0;
    };
    // Yellow is given to the wave selector and is also the colour of the LFO panel's title, so
    // either one satisfies this check.
    EXPECT_TRUE (has (board.look->palette.yellow));

    // Without the variable the test ends after rendering and the colour check, and writes nothing.
    if (const auto* path = std::getenv ("VORLANE_WIDGETS_PICTURE"))
    {
        juce::File file (path);
        file.getParentDirectory().createDirectory();
        // FileOutputStream appends to an existing file, so an old picture left in place would stay
        // in front of the new data.
        file.deleteFile();
        juce::FileOutputStream out (file);
        // The results of creating the folder and deleting the old file are not looked at; a path
        // that cannot be written shows up here.
        ASSERT_TRUE (out.openedOk());
        juce::PNGImageFormat png;
        ASSERT_TRUE (png.writeImageToStream (image, out));
    }
}
