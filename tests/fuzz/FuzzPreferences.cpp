// The preferences file, as a new instance and the editor read it.
#include "FuzzSupport.h"
#include "PluginEditor.h"
#include "editor/EditorSize.h"

using vorlane::VorlaneAudioProcessorEditor;

// Writes the input out as a preferences file, opens it and requires the editor size read from it
// to stay within bounds, whatever the bytes hold.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    vorlane::fuzz::setUp();
    const auto file = vorlane::fuzz::scratchFile ("fuzz.prefs", data, size);

    auto options = vorlane::preferences::makeOptions();
    // Keeps the object from writing back to the scratch file, so only reading is exercised.
    options.doNotSave = true;
    vorlane::preferences::PreferencesFile preferences (file, options);

    const auto size2d = VorlaneAudioProcessorEditor::storedSize (&preferences);
    vorlane::fuzz::require (size2d.x >= vorlane::editorSize::minimumWidth && size2d.y > 0
                 && size2d.x <= vorlane::preferences::maximumSide && size2d.y <= vorlane::preferences::maximumSide,
             "a usable editor size");
    // The result is dropped: this read only has to finish without crashing.
    vorlane::preferences::readAnimationsEnabled (&preferences);
    return 0;
}
