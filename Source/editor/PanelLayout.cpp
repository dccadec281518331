/*
 * Divides a fixed canvas into the editor's bars, boxes and panels. The constructor cuts the two
 * bars off first, and the other areas are worked out from what that leaves, apart from the fixed
 * configBox. The filter and distortion panels trade places with the post flag, while the output
 * panel keeps the right-hand end either way.
 */
#include "PanelLayout.h"

namespace vorlane
{

PanelLayout::PanelLayout()
{
    const juce::Rectangle<int> canvas (0, 0, width, height);
    auto area = canvas;
    // Each removeFrom call also shrinks area, so the main area ends up 120 pixels shorter than the
    // canvas.
    topBar = area.removeFromTop (40);
    bottomBar = area.removeFromBottom (80);
    mainArea = area.reduced (2, 0);

    // The preset bar: its name field centred in the bottom bar's middle third,
    // the arrows 8 pixels either side, the dice one box right of the next arrow.
    const int third = width / 3;
    const auto middleThird = juce::Rectangle<int> (bottomBar.getX() + third, bottomBar.getY(), third, bottomBar.getHeight())
                                 .reduced (0, 10);
    const auto nameBox = middleThird.withSizeKeepingCentre (third * 3 / 4, 22);
    // The bar is 88 pixels wider than the name: two arrows with their gaps (2 * 26) plus the free
    // box and the dice (2 * 18). PresetBar::getNameBox subtracts the same 88 using its own
    // arrowWidth and gap, so the numbers must change together.
    presetBarBox = { nameBox.getX() - 8 - 18, nameBox.getY(), nameBox.getWidth() + 2 * (8 + 18) + 2 * 18, 22 };

    configBox = { 10, 13, 14, 14 };
    logoBox = juce::Rectangle<int> (bottomBar.getX(), bottomBar.getY(), third, bottomBar.getHeight()).reduced (20);
    wordmarkBox = juce::Rectangle<int> (bottomBar.getX() + 2 * third, bottomBar.getY(), width - 2 * third, bottomBar.getHeight())
                      .reduced (24);
}

juce::Rectangle<int> PanelLayout::filterPanel (bool post) const
{
    const int mw = mainArea.getWidth();
    // For a main area 800 wide at x 0, the filter spans 0 to 400 and the distortion 400 to 600;
    // with post set, the distortion spans 0 to 200 and the filter 200 to 600.
    return { mainArea.getX() + (post ? mw / 4 : 0), mainArea.getY(), juce::jmax (0, mw / 2), mainArea.getHeight() };
}

juce::Rectangle<int> PanelLayout::distortionPanel (bool post) const
{
    const int mw = mainArea.getWidth();
    return { mainArea.getX() + (post ? 0 : mw / 2), mainArea.getY(), juce::jmax (0, mw / 4), mainArea.getHeight() };
}

juce::Rectangle<int> PanelLayout::outputPanel() const
{
    const int mx = mainArea.getX(), mw = mainArea.getWidth();
    // The panel takes the remainder, so pixels lost to integer division end up here: a width of
    // 803 gives 200 + 401 to the others and 202 to this one.
    const int x = mx + mw / 4 + mw / 2;
    return { x, mainArea.getY(), mx + mw - x, mainArea.getHeight() };
}

juce::Rectangle<int> PanelLayout::saveBox() const
{
    return configBox.translated (configBox.getWidth() + 8, 0);
}

juce::Rectangle<int> PanelLayout::routingBox() const
{
    auto box = topBar.withTrimmedLeft (3 * (width / 4));
    // The top bar is 40 high, so trimming 14 above and below leaves a box 12 high.
    box = { box.getX() + 10, box.getY() + 14, juce::jmax (0, box.getWidth() - 20), juce::jmax (0, box.getHeight() - 28) };
    return box;
}

} // namespace vorlane
