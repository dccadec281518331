/*
 * Parses both routing drawings once at construction, after which paint() picks one by the flag
 * that setShowPost() changes.
 */
#include "RoutingSchema.h"

#include "BinaryData.h"

namespace vorlane
{

RoutingSchema::RoutingSchema()
    : pre (juce::Drawable::createFromImageData (BinaryData::Routing_Pre_svg, (size_t) BinaryData::Routing_Pre_svgSize)),
      post (juce::Drawable::createFromImageData (BinaryData::Routing_Post_svg, (size_t) BinaryData::Routing_Post_svgSize))
{
}

RoutingSchema::~RoutingSchema() = default;

void RoutingSchema::setShowPost (bool shouldShowPost)
{
    if (shouldShowPost == showPost)
        return;

    showPost = shouldShowPost;
    repaint();
}

void RoutingSchema::paint (juce::Graphics& g)
{
    // Either drawing is null if its SVG can't be parsed, and the strip then stays blank.
    if (auto* drawing = showPost ? post.get() : pre.get())
        drawing->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

} // namespace vorlane
