#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

#include "AccessibleTextButton.h"
#include "EmbeddedData.h"
#include "MIDITarget.h"

namespace hlvnlib
{

/** Text button that is also a MIDI target: Alt-click opens its CC menu. */
class HlvnButton : public AccessibleTextButton,
                   public MIDITarget
{
public:
    HlvnButton();
    ~HlvnButton() override;

    void mouseDown (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HlvnButton)
};

/** Section style: dark background in both states, text in the section colour
    when on and light grey when off. */
void applySectionStyle (juce::TextButton& button, juce::Colour sectionColour);

/** A section-style text button without keyboard focus. */
std::unique_ptr<AccessibleTextButton> makeTextButton (const juce::String& text, juce::Colour sectionColour);

/** A button showing one drawing when idle and another while held down or on.
    It toggles on click; momentary owners switch that off again. */
std::unique_ptr<juce::DrawableButton> makeImageButton (const juce::Drawable& normal, const juce::Drawable& pressed);

/** The two drawings of a power button: grey when off, section colour when on. */
struct PowerButtonImages
{
    std::unique_ptr<juce::Drawable> off;
    std::unique_ptr<juce::Drawable> on;
};

/** Both from one drawing (SVG data the product embeds), its artwork colour
    replaced by grey and by the section colour. */
PowerButtonImages makePowerButtonImages (const hlvn::gui::EmbeddedData& artwork, juce::Colour sectionColour);

} // namespace hlvnlib
