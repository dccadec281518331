#pragma once

#include <juce_graphics/juce_graphics.h>

namespace vorlane
{

/** The fixed rectangles of the 700 x 400 logical canvas. */
struct PanelLayout
{
    static constexpr int width = 700;
    static constexpr int height = 400;

    PanelLayout();

    juce::Rectangle<int> topBar, bottomBar, mainArea;
    juce::Rectangle<int> presetNameBox, previousBox, nextBox, configBox, logoBox, wordmarkBox;

    /** Right quarter of the main area. */
    juce::Rectangle<int> outputPanel() const;
    /** The level display in the middle row of the output panel. */
    juce::Rectangle<int> levelDisplayArea() const;
    /** The dice button, one box right of the next button. */
    juce::Rectangle<int> randomBox() const;
    /** The save-preset button, in the top bar beside the gear. */
    juce::Rectangle<int> saveBox() const;
    /** The routing diagram and its invisible button in the top bar's right quarter. */
    juce::Rectangle<int> routingBox() const;
};

} // namespace vorlane
