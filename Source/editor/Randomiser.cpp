#include "Randomiser.h"

#include "Parameters.h"
#include "PluginProcessor.h"

namespace vorlane
{

void setParameterAsUndoStep (VorlaneAudioProcessor& processor, juce::RangedAudioParameter* parameter, float normalisedValue)
{
    if (parameter == nullptr)
        return;

    // Each change becomes one step of the undo history: whatever is pending
    // goes into the current step first, then the new value gets a step of its
    // own (the tree records parameter values when they are flushed into it).
    auto& tree = processor.getTreeState();
    tree.copyState();
    processor.getUndoManager().beginNewTransaction();

    setParameterFromCode (*parameter, normalisedValue, hostIsAbletonLive());
    tree.copyState();
}

void randomiseParameters (VorlaneAudioProcessor& processor)
{
    juce::Random r;
    randomiseParameters (processor, r);
}

void randomiseParameters (VorlaneAudioProcessor& processor, juce::Random& r)
{
    auto& tree = processor.getTreeState();
    const auto set = [&] (const char* id, float value) { setParameterAsUndoStep (processor, tree.getParameter (id), value); };

    // One filter output at full gain, the other three off.
    const int k = r.nextInt (4);
    const char* gains[] = { paramID::lpfGain, paramID::hpfGain, paramID::bpfGain, paramID::notchGain };
    for (int i = 0; i < 4; ++i)
        set (gains[i], i == k ? 1.0f : 0.0f);

    // Drive or feedback, one of them kept in the lowest fifth.
    if (r.nextBool())
    {
        set (paramID::drive, r.nextFloat());
        set (paramID::feedback, r.nextFloat() * 0.2f);
    }
    else
    {
        set (paramID::drive, r.nextFloat() * 0.2f);
        set (paramID::feedback, r.nextFloat());
    }

    const auto squared = [&r] { const float f = r.nextFloat(); return f * f; };
    set (paramID::filterCutoff, squared());
    set (paramID::filterResonance, squared());
    set (paramID::filterCutoffModDepth, squared());

    set (paramID::lfoHighRateMode, r.nextBool() ? 1.0f : 0.0f);
    set (paramID::lfoSync, r.nextBool() ? 1.0f : 0.0f);
    set (paramID::lfoRate, squared());
    set (paramID::lfoHighRate, squared());

    set (paramID::lfoSyncedRate, r.nextFloat());
    set (paramID::lfoWave, r.nextFloat());
    set (paramID::shape, r.nextFloat());
}

} // namespace vorlane
