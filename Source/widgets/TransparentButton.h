#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vorlane
{

/** A full text button that draws nothing, whatever its colours: an invisible click area. */
class TransparentButton : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    void paint (juce::Graphics&) override {}
};

} // namespace vorlane
