#pragma once

#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

namespace hlvnlib
{

/** Shows one embedded drawing, scaled to fit and centred, never stretched. */
class LogoComponent : public juce::Component
{
public:
    LogoComponent (const void* svgData, size_t svgSize);
    ~LogoComponent() override;

    void paint (juce::Graphics&) override;

    /** Public so that the owner can recolour it once after construction. */
    std::unique_ptr<juce::Drawable> drawable;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoComponent)
};

} // namespace hlvnlib
