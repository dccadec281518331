#include "ParameterLink.h"

namespace vorlane
{

bool hostIsAbletonLive()
{
    static const bool isLive = juce::PluginHostType().isAbletonLive();
    return isLive;
}

ParameterLink::ParameterLink (juce::RangedAudioParameter* p) : ParameterLink (p, vorlane::hostIsAbletonLive()) {}

ParameterLink::ParameterLink (juce::RangedAudioParameter* p, bool isLive)
    : parameter (p),
      range (p != nullptr ? p->getNormalisableRange() : juce::NormalisableRange<float>()),
      hostIsAbletonLive (isLive)
{
}

void ParameterLink::setNormalised (float normalisedValue)
{
    if (parameter == nullptr)
        return;

    if (hostIsAbletonLive)
    {
        parameter->setValueNotifyingHost (normalisedValue);
        return;
    }

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalisedValue);
    parameter->endChangeGesture();
}

float ParameterLink::getNormalised() const
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

} // namespace vorlane
