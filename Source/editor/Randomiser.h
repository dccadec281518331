#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vorlane
{

class VorlaneAudioProcessor;

/** Sets a parameter from the editor's own code (the dice, the initialise
    item) as one step of the undo history. Nothing happens without a parameter. */
void setParameterAsUndoStep (VorlaneAudioProcessor& processor, juce::RangedAudioParameter* parameter, float normalisedValue);

/** The dice: a new sound from the filter, distortion and LFO settings, each
    change its own undo step. The output, the routing and the power switches
    stay as they are. */
void randomiseParameters (VorlaneAudioProcessor& processor, juce::Random& random);
void randomiseParameters (VorlaneAudioProcessor& processor);

} // namespace vorlane
