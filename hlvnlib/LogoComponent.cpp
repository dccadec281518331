/*
 * Parses a drawing once, at construction, and paints it over whatever lies behind; data that
 * cannot be parsed paints nothing.
 */
#include "LogoComponent.h"

namespace hlvnlib
{

LogoComponent::LogoComponent (const void* svgData, size_t svgSize)
    : drawable (juce::Drawable::createFromImageData (svgData, svgSize))
{
    setOpaque (false);
}

LogoComponent::~LogoComponent() = default;

void LogoComponent::paint (juce::Graphics& g)
{
    if (drawable != nullptr)
        drawable->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

} // namespace hlvnlib
