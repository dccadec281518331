#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

namespace vorlane
{

/** The signal-flow strip: filter before distortion, or after it. */
class RoutingSchema : public juce::Component
{
public:
    RoutingSchema();
    ~RoutingSchema() override;

    /** Switches the drawing; repaints only when the routing actually changed. */
    void setShowPost (bool shouldShowPost);
    bool isShowingPost() const noexcept { return showPost; }

    void paint (juce::Graphics&) override;

private:
    bool showPost = false;
    std::unique_ptr<juce::Drawable> pre;
    std::unique_ptr<juce::Drawable> post;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingSchema)
};

} // namespace vorlane
