/*
 * Draws the wave icons as a strip and links the selected one to a parameter. Each wave has two
 * icons coloured in advance, so paint() only picks one, and an invisible button over its cell that
 * takes the click. resized() fills the cells that paint() draws into, and refresh() has to be
 * called for a change made elsewhere to show.
 */
#include "LFOWaveSelector.h"

#include "BinaryData.h"
#include "hlvnlib/Palette.h"

namespace vorlane
{

namespace
{
    struct Icon
    {
        const char* data;
        int size;
    };

    // In the order of the lfo_wave choices.
    const std::array<Icon, LFOWaveSelector::numWaves> waveIcons { {
        { BinaryData::lfo_sine_svg, BinaryData::lfo_sine_svgSize },
        { BinaryData::lfo_square_svg, BinaryData::lfo_square_svgSize },
        { BinaryData::lfo_saw_up_svg, BinaryData::lfo_saw_up_svgSize },
        { BinaryData::lfo_saw_down_svg, BinaryData::lfo_saw_down_svgSize },
        { BinaryData::lfo_tri_svg, BinaryData::lfo_tri_svgSize },
        { BinaryData::lfo_rnd_svg, BinaryData::lfo_rnd_svgSize },
        { BinaryData::lfo_smooth_rnd_svg, BinaryData::lfo_smooth_rnd_svgSize },
    } };

    const juce::Colour iconColour = hlvn::gui::ArtworkColours().icon;
    const juce::Colour unselectedColour = hlvn::gui::Palette().controlGrey;

    // Each call parses the SVG anew, so the two colour sets share nothing. Data that can't be
    // parsed gives null, which paint() skips.
    std::unique_ptr<juce::Drawable> makeIcon (const Icon& icon, juce::Colour colour)
    {
        auto drawable = juce::Drawable::createFromImageData (icon.data, (size_t) icon.size);

        if (drawable != nullptr)
            drawable->replaceColour (iconColour, colour);

        return drawable;
    }
} // namespace

LFOWaveSelector::LFOWaveSelector (juce::RangedAudioParameter* waveParameter, juce::Colour sectionColour)
    : link (waveParameter), colour (sectionColour)
{
    for (size_t i = 0; i < (size_t) numWaves; ++i)
    {
        selectedIcons[i] = makeIcon (waveIcons[i], colour);
        normalIcons[i] = makeIcon (waveIcons[i], unselectedColour);

        buttons[i] = std::make_unique<TransparentButton>();
        // Alpha 0 affects drawing only; the button still takes clicks.
        buttons[i]->setAlpha (0.0f);
        // For screen readers: one of a group, by the wave's name.
        buttons[i]->setRadioGroupId (1);
        // getText() takes a normalised value: with a range of 0 to 6, wave 3 is passed as 0.5.
        if (link.parameter != nullptr)
            buttons[i]->setTitle (link.parameter->getText (link.range.convertTo0to1 ((float) i), 64));
        buttons[i]->getProperties().set ("focusColour", (juce::int64) colour.getARGB());
        addAndMakeVisible (*buttons[i]);
        buttons[i]->addListener (this);
    }

    selected = currentWaveIndex();
    markSelected();
}

void LFOWaveSelector::markSelected()
{
    for (size_t i = 0; i < (size_t) numWaves; ++i)
        buttons[i]->setToggleState ((int) i == selected, juce::dontSendNotification);
}

LFOWaveSelector::~LFOWaveSelector()
{
    for (auto& button : buttons)
        button->removeListener (this);
}

int LFOWaveSelector::currentWaveIndex() const
{
    // Rounding absorbs float error, so 1.9999 still means wave 2. Without a parameter the value is
    // 0 in the default range, which gives wave 0.
    return juce::roundToInt (link.range.convertFrom0to1 (link.getNormalised()));
}

void LFOWaveSelector::refresh()
{
    const auto index = currentWaveIndex();

    if (index != selected)
    {
        selected = index;
        markSelected();
        // The icons are drawn by paint(), and markSelected() changes only the buttons, so the
        // strip must be repainted here.
        repaint();
    }
}

void LFOWaveSelector::resized()
{
    // Kept as a float so the cells fill the width evenly: 200 pixels give cells of 28.57, and the
    // second button starts at 29.
    const auto cellWidth = (float) getWidth() / (float) numWaves;
    const auto bandHeight = (float) juce::jmax (0, getHeight() - lineThickness);

    for (size_t i = 0; i < (size_t) numWaves; ++i)
    {
        cells[i] = { (float) i * cellWidth, 0.0f, cellWidth, bandHeight };
        buttons[i]->setBounds (cells[i].toNearestInt());
    }
}

void LFOWaveSelector::paint (juce::Graphics& g)
{
    const auto bandHeight = juce::jmax (0, getHeight() - lineThickness);

    // The cast picks the overload that takes 0 to 255; 0x33 is 51, or 20 % opacity.
    g.setColour (colour.withAlpha ((juce::uint8) 0x33));
    g.fillRect (0, 0, getWidth(), bandHeight);

    for (size_t i = 0; i < (size_t) numWaves; ++i)
    {
        const auto& icon = (int) i == selected ? selectedIcons[i] : normalIcons[i];

        if (icon != nullptr)
            icon->drawWithin (g, cells[i].reduced (2.0f), juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (colour);
    g.fillRect (0, bandHeight, getWidth(), juce::jmax (0, lineThickness));
}

void LFOWaveSelector::buttonClicked (juce::Button* button)
{
    for (size_t i = 0; i < (size_t) numWaves; ++i)
    {
        if (buttons[i].get() == button)
        {
            // Set before the write, so a refresh() that reads the new value finds it already
            // shown.
            selected = (int) i;
            markSelected();
            link.setNormalised (link.range.convertTo0to1 ((float) i));
            repaint();
            return;
        }
    }
}

} // namespace vorlane
