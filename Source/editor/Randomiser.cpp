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
    const char* gains[] = { "lpf_gain", "hpf_gain", "bpf_gain", "notch_gain" };
    for (int i = 0; i < 4; ++i)
        set (gains[i], i == k ? 1.0f : 0.0f);

    // Drive or feedback, one of them kept in the lowest fifth.
    if (r.nextBool())
    {
        set ("drive", r.nextFloat());
        set ("feedback", r.nextFloat() * 0.2f);
    }
    else
    {
        set ("drive", r.nextFloat() * 0.2f);
        set ("feedback", r.nextFloat());
    }

    const auto squared = [&r] { const float f = r.nextFloat(); return f * f; };
    set ("filter_cutoff", squared());
    set ("filter_resonance", squared());
    set ("filter_cutoff_mod_depth", squared());

    set ("lfo_high_rate_mode", r.nextBool() ? 1.0f : 0.0f);
    set ("lfo_sync", r.nextBool() ? 1.0f : 0.0f);
    set ("lfo_rate", squared());
    set ("lfo_high_rate", squared());

    set ("lfo_synced_rate", r.nextFloat());
    set ("lfo_wave", r.nextFloat());
    set ("shape", r.nextFloat());
}

} // namespace vorlane
