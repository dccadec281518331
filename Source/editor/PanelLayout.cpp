#include "PanelLayout.h"

namespace vorlane
{

PanelLayout::PanelLayout()
{
    const juce::Rectangle<int> canvas (0, 0, width, height);
    auto area = canvas;
    topBar = area.removeFromTop (40);
    bottomBar = area.removeFromBottom (80);
    mainArea = area.reduced (2, 0);

    const int third = width / 3;
    const auto middleThird = juce::Rectangle<int> (bottomBar.getX() + third, bottomBar.getY(), third, bottomBar.getHeight())
                                 .reduced (0, 10);
    presetNameBox = middleThird.withSizeKeepingCentre (third * 3 / 4, 22);
    previousBox = { presetNameBox.getX() - 8 - 18, presetNameBox.getY(), 18, 22 };
    nextBox = { presetNameBox.getRight() + 8, presetNameBox.getY(), 18, 22 };
    configBox = { 10, 13, 14, 14 };
    logoBox = juce::Rectangle<int> (bottomBar.getX(), bottomBar.getY(), third, bottomBar.getHeight()).reduced (20);
    wordmarkBox = juce::Rectangle<int> (bottomBar.getX() + 2 * third, bottomBar.getY(), width - 2 * third, bottomBar.getHeight())
                      .reduced (24);
}

juce::Rectangle<int> PanelLayout::outputPanel() const
{
    const int mx = mainArea.getX(), mw = mainArea.getWidth();
    const int x = mx + mw / 4 + mw / 2;
    return { x, mainArea.getY(), mx + mw - x, mainArea.getHeight() };
}

juce::Rectangle<int> PanelLayout::levelDisplayArea() const
{
    const auto o = outputPanel();
    const int w = o.getWidth() / 2;
    const int x = o.getX() + (o.getWidth() - w) / 2;
    const int r = juce::jmax (0, mainArea.getHeight() - 30);
    return { x, mainArea.getY() + 30 + (r - r / 6) / 2, w, r / 6 };
}

juce::Rectangle<int> PanelLayout::randomBox() const
{
    return { nextBox.getX() + 2 * nextBox.getWidth(), nextBox.getY(), nextBox.getWidth(), nextBox.getHeight() };
}

juce::Rectangle<int> PanelLayout::saveBox() const
{
    return configBox.translated (configBox.getWidth() + 8, 0);
}

juce::Rectangle<int> PanelLayout::routingBox() const
{
    auto box = topBar.withTrimmedLeft (3 * (width / 4));
    box = { box.getX() + 10, box.getY() + 14, juce::jmax (0, box.getWidth() - 20), juce::jmax (0, box.getHeight() - 28) };
    return box;
}

} // namespace vorlane
