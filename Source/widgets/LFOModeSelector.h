#pragma once

#include <array>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "widgets/ParameterLink.h"
#include "widgets/TransparentButton.h"

namespace vorlane
{

class VorlaneAudioProcessor;

/** The LFO timing mode as three words: FREE, SYNC and OSC. The mode lives in
    two switches, lfo_sync and lfo_high_rate_mode; OSC wins over SYNC. */
class LFOModeSelector : public juce::Component,
                        private juce::Button::Listener
{
public:
    enum Mode
    {
        free = 0,
        sync = 1,
        osc = 2
    };

    explicit LFOModeSelector (VorlaneAudioProcessor& processor);
    ~LFOModeSelector() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Follows the parameters: recolours the words when the mode changed. */
    void refresh();

    int getMode() const noexcept { return mode; }

    /** The mode's click area: a radio button titled with the mode's word. */
    juce::Button& getButton (int forMode) const { return *buttons[(size_t) forMode]; }

private:
    void buttonClicked (juce::Button*) override;
    int modeFromParameters() const;
    void colourLabels();

    ParameterLink syncLink;
    ParameterLink oscLink;
    std::array<std::unique_ptr<juce::Label>, 3> labels;
    std::array<std::unique_ptr<TransparentButton>, 3> buttons;
    int mode = free;
    const int lineThickness = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LFOModeSelector)
};

} // namespace vorlane
