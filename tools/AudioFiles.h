#pragma once

// The renderer's audio files: reading any WAV, AIFF or FLAC input, writing the
// WAV or FLAC output.
#include "AudioFileSink.h"
#include "AudioFileSource.h"
