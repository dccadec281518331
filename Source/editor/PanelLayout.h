#pragma once

#include <juce_graphics/juce_graphics.h>

#include "EditorSize.h"

namespace vorlane
{

/** The fixed rectangles of the logical canvas. */
struct PanelLayout
{
    static constexpr int width = editorSize::width;
    static constexpr int height = editorSize::height;

    PanelLayout();

    juce::Rectangle<int> topBar, bottomBar, mainArea;
    juce::Rectangle<int> presetBarBox, configBox, logoBox, wordmarkBox;

    /** The filter takes half the main area and the distortion a quarter, the
        filter first unless it comes after the distortion (post). */
    juce::Rectangle<int> filterPanel (bool post) const;
    juce::Rectangle<int> distortionPanel (bool post) const;
    /** Right quarter of the main area. */
    juce::Rectangle<int> outputPanel() const;
    /** The save-preset button, in the top bar beside the gear. */
    juce::Rectangle<int> saveBox() const;
    /** The routing diagram and its invisible button in the top bar's right quarter. */
    juce::Rectangle<int> routingBox() const;
};

} // namespace vorlane
