/*
 * Shows the LFO mode held in two parameters and writes it back on a click. modeFromParameters()
 * folds the two switches into one mode, and colourLabels() shows the cached mode on the words and
 * the invisible buttons above them. Nothing here listens to the parameters, so a change by the
 * host appears only when refresh() is called.
 */
#include "LFOModeSelector.h"

#include "PluginProcessor.h"
#include "hlvnlib/HalvernAudioLook.h"

namespace vorlane
{

namespace
{
    const juce::Colour unselectedColour = hlvn::gui::Palette().controlGrey;

    juce::Colour selectedColour()
    {
        return hlvn::gui::Palette().yellow;
    }

    juce::RangedAudioParameter* findParameter (VorlaneAudioProcessor& processor, ParameterIndex index)
    {
        return processor.getTreeState().getParameter (processor.parameterIDs[(size_t) index]);
    }
} // namespace

LFOModeSelector::LFOModeSelector (VorlaneAudioProcessor& processor)
    : syncLink (findParameter (processor, lfoSync)),
      oscLink (findParameter (processor, lfoHighRateMode))
{
    // The order must match Mode, because the index serves as both row and mode: 0 is free, 1 sync,
    // 2 osc.
    const char* const texts[] = { "FREE", "SYNC", "OSC" };

    for (size_t i = 0; i < labels.size(); ++i)
    {
        labels[i] = hlvn::gui::makeLabel (texts[i]);
        labels[i]->setColour (juce::Label::textColourId, unselectedColour);
        labels[i]->setFont (juce::Font (12.0f));
        addAndMakeVisible (*labels[i]);
    }

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        auto& button = buttons[i];
        button = std::make_unique<TransparentButton>();
        // For screen readers: one of a group, by the mode's word.
        button->setRadioGroupId (1);
        button->setTitle (texts[i]);
        button->getProperties().set ("focusColour", (juce::int64) selectedColour().getARGB());
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    // refresh() would not do here: with the parameters at FREE it finds mode already equal to free
    // and leaves the word grey.
    mode = modeFromParameters();
    colourLabels();
}

LFOModeSelector::~LFOModeSelector()
{
    for (auto& button : buttons)
        button->removeListener (this);
}

int LFOModeSelector::modeFromParameters() const
{
    if (oscLink.getNormalised() > 0.5f)
        return osc;

    return syncLink.getNormalised() > 0.5f ? sync : free;
}

void LFOModeSelector::colourLabels()
{
    for (size_t i = 0; i < labels.size(); ++i)
    {
        labels[i]->setColour (juce::Label::textColourId, (int) i == mode ? selectedColour() : unselectedColour);
        // Without dontSendNotification this would count as a click and run buttonClicked(), which
        // writes the parameters.
        buttons[i]->setToggleState ((int) i == mode, juce::dontSendNotification);
    }
}

void LFOModeSelector::refresh()
{
    const auto current = modeFromParameters();

    if (current != mode)
    {
        mode = current;
        colourLabels();
    }
}

void LFOModeSelector::resized()
{
    // Integer division drops the remainder: a height of 50 gives rows of 16 that end at 48, and
    // paint() stops there too.
    const auto rowHeight = getHeight() / 3;

    for (size_t i = 0; i < labels.size(); ++i)
    {
        const juce::Rectangle<int> row (0, (int) i * rowHeight, juce::jmax (0, getWidth() - lineThickness),
                                        juce::jmax (0, rowHeight));
        labels[i]->setBounds (row);
        buttons[i]->setBounds (row);
    }
}

void LFOModeSelector::paint (juce::Graphics& g)
{
    const auto bottom = labels[2]->getBottom();
    const auto top = juce::jmin (0, bottom);
    const auto height = juce::jmax (0, bottom);

    g.setColour (selectedColour().withAlpha ((juce::uint8) 0x33));
    g.fillRect (0, top, getWidth(), height);

    g.setColour (selectedColour());
    g.fillRect (getWidth() - lineThickness, top, juce::jmax (0, lineThickness), height);
}

void LFOModeSelector::buttonClicked (juce::Button* button)
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        if (buttons[i].get() != button)
            continue;

        mode = (int) i;
        colourLabels();

        // OSC leaves lfo_sync alone, so leaving OSC later shows SYNC again if it was on.
        if (mode == free || mode == sync)
            syncLink.setNormalised (mode == sync ? 1.0f : 0.0f);

        // Written after lfo_sync so that no wrong mode shows in between. From OSC with sync on, a
        // click on FREE gives sync off with OSC still on, then FREE; the other order would pass
        // through SYNC.
        oscLink.setNormalised (mode == osc ? 1.0f : 0.0f);
        return;
    }
}

} // namespace vorlane
