#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hlvn::gui
{

/** The house palette: every colour an editor draws in, by name. */
struct Palette
{
    // Section and accent colours.
    juce::Colour blue { 0xff1c91ab };   // the preset field, its buttons, highlights
    juce::Colour green { 0xff199143 };
    juce::Colour yellow { 0xffccb51f }; // the LFO
    juce::Colour red { 0xffd8504d };    // the distortion
    juce::Colour orange { 0xffc67624 };
    juce::Colour lime { 0xff96ca30 };
    juce::Colour mint { 0xff4bc89a };   // the filter
    juce::Colour pink { 0xffdd42c2 };
    juce::Colour violet { 0xff9731c2 };
    juce::Colour lilac { 0xffd397ff };  // the output and its level display

    // Greys, light to dark.
    juce::Colour midGrey { 0xff808080 };     // the product logo
    juce::Colour lightGrey { 0xffbdbdbd };
    juce::Colour frameGrey { 0xff3b3b3b };   // section frames
    juce::Colour outlineGrey { 0xff303030 }; // outlines, section title bands
    juce::Colour controlGrey { 0xff272727 }; // control backgrounds, words and icons not chosen
    juce::Colour darkGrey { 0xff232323 };
    juce::Colour darkestGrey { 0xff191919 }; // section fill
    juce::Colour readoutGrey { 0xff181818 }; // the LFO rate readout
    juce::Colour levelGrey { 0xff101010 };   // the level display's box

    /** The soft edge of a scrollbar thumb. */
    juce::Colour thumbEdge { 0x4c000000 };
};

/** Colours drawn into the embedded artwork, which the editor replaces by
    palette colours when it loads a drawing. */
struct ArtworkColours
{
    juce::Colour icon { 0xffffffff };        // filter, LFO and bar icons
    juce::Colour logo { 0xff000000 };        // the product logo
    juce::Colour powerButton { 0xff42d2dd }; // the power button
    juce::Colour disk { 0xff1c91ab };        // the save icon, drawn in the bar colour already
};

} // namespace hlvn::gui
