/*
 * Wraps one parameter that may be null, in which case reads give 0 and writes do nothing.
 */
#include "ParameterLink.h"

namespace vorlane
{

// The host is looked up once here and the answer kept for every later write.
ParameterLink::ParameterLink (juce::RangedAudioParameter* p) : ParameterLink (p, vorlane::hostIsAbletonLive()) {}

ParameterLink::ParameterLink (juce::RangedAudioParameter* p, bool isLive)
    : parameter (p),
      range (p != nullptr ? p->getNormalisableRange() : juce::NormalisableRange<float>()),
      hostIsAbletonLive (isLive)
{
}

void ParameterLink::setNormalised (float normalisedValue)
{
    if (parameter != nullptr)
        setParameterFromCode (*parameter, normalisedValue, hostIsAbletonLive);
}

float ParameterLink::getNormalised() const
{
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

} // namespace vorlane
