#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "hlvnlib/EmbeddedData.h"
#include "hlvnlib/HlvnButton.h"

namespace vorlane
{

/** The embedded resources the in-house library draws with: the typeface of
    every text, and the power button's drawing. */
hlvn::gui::EmbeddedData embeddedTypeface();
hlvn::gui::EmbeddedData powerButtonArtwork();

/** The size of a section's knobs and the height of its title band. */
inline constexpr int knobSize = 46;
inline constexpr int titleBand = 30;

/** A section's background: a frame one pixel in, the fill inside it and,
    with a title, the title band across its top. */
void drawSection (juce::Graphics& g, juce::Rectangle<int> area, bool withTitle);

/** A caption (height 12) or title (height 16) in a section colour. */
std::unique_ptr<juce::Label> makeSectionLabel (const juce::String& text, juce::Colour colour, float height);

/** Where a knob's caption goes: centred under it. */
juce::Rectangle<int> captionUnder (const juce::Component& knob);

/** A section's power switch: grey while off, the section colour while on. */
std::unique_ptr<juce::DrawableButton> makePowerButton (const hlvnlib::PowerButtonImages& images);

/** How the editor's pop-up menus open under the control that opened them. */
juce::PopupMenu::Options menuOptions (juce::Component& target, int columns);

} // namespace vorlane
