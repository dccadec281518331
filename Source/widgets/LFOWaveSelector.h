#pragma once

#include <array>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/ParameterLink.h"
#include "widgets/TransparentButton.h"

namespace vorlane
{

/** A strip of the seven LFO wave icons; clicking one selects that wave.
    The selected icon is drawn in the section colour, the others near-black. */
class LFOWaveSelector : public juce::Component,
                        private juce::Button::Listener
{
public:
    static constexpr int numWaves = 7;

    LFOWaveSelector (juce::RangedAudioParameter* waveParameter, juce::Colour sectionColour);
    ~LFOWaveSelector() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Follows the parameter: repaints when its wave differs from the one shown. */
    void refresh();

    int getSelected() const noexcept { return selected; }

    /** The wave's click area: a radio button titled with the wave's name. */
    juce::Button& getButton (int wave) const { return *buttons[(size_t) wave]; }

private:
    void buttonClicked (juce::Button*) override;
    int currentWaveIndex() const;
    void markSelected();

    ParameterLink link;
    const juce::Colour colour;
    std::array<std::unique_ptr<juce::Drawable>, numWaves> selectedIcons;
    std::array<std::unique_ptr<juce::Drawable>, numWaves> normalIcons;
    std::array<std::unique_ptr<TransparentButton>, numWaves> buttons;
    std::array<juce::Rectangle<float>, numWaves> cells;
    int selected = 0;
    const int lineThickness = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOWaveSelector)
};

} // namespace vorlane
