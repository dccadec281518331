/*
 * Turns a typed name into a preset file and saves the processor's state there. The dialog passes
 * its text to savePresetAs, which cleans the name, asks before replacing, writes the file and only
 * then updates the current name. An empty juce::File reports every outcome where nothing was
 * saved.
 */
#include "SavePresetDialog.h"

#include "PluginProcessor.h"
#include "PresetLibrary.h"

namespace vorlane
{

juce::String sanitisePresetName (const juce::String& typed)
{
    auto name = juce::File::createLegalFileName (typed.trim());
    name = name.removeCharacters ("/\\").trim();
    // Dots and spaces go together in one loop, since removing one can expose the other: ". .Bass"
    // becomes "Bass".
    while (name.startsWithChar ('.') || name.startsWithChar (' '))
        name = name.substring (1);
    // A typed extension is dropped, in any case, because savePresetAs appends its own.
    if (name.endsWithIgnoreCase (".vnpr"))
        name = name.dropLastCharacters (5).trim();
    // The cut at 64 characters can land just after a space, hence the last trim.
    return name.substring (0, 64).trim();
}

juce::File savePresetAs (VorlaneAudioProcessor& processor, const juce::String& typedName,
                         std::function<bool (const juce::String&)> confirmReplace)
{
    const auto name = sanitisePresetName (typedName);
    if (name.isEmpty())
        return {};

    const auto folder = getPresetsFolder();
    const auto file = folder.getChildFile (name + presets::extension);

    // The sanitised name cannot leave the folder; check anyway before writing.
    if (file.getParentDirectory() != folder)
        return {};

    // A null confirmReplace counts as a refusal, so an existing file stays as it is.
    if (file.exists() && ! (confirmReplace != nullptr && confirmReplace (name)))
        return {};

    folder.createDirectory();
    if (processor.getPresets().saveCurrentStateAsPreset (file).failed())
        return {};

    processor.getPresets().setCurrentPresetName (name);
    return file;
}

void showSavePresetDialog (VorlaneAudioProcessor& processor, juce::Component& owner)
{
    juce::AlertWindow window ("SAVE PRESET", "Name of the new preset:", juce::MessageBoxIconType::NoIcon, &owner);
    window.setLookAndFeel (&owner.getLookAndFeel());
    const auto current = processor.getPresets().getCurrentPresetName();
    window.addTextEditor ("name", current == "INIT" ? juce::String() : current, {});
    window.addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    if (window.runModalLoop() != 1)
        return;

    const auto typed = window.getTextEditorContents ("name");
    // The callback runs before savePresetAs returns, so capturing owner by reference is enough.
    savePresetAs (processor, typed, [&owner] (const juce::String& name)
    {
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "REPLACE PRESET",
                                                   "A preset named \"" + name + "\" already exists. Replace it?",
                                                   "REPLACE", "CANCEL", &owner, nullptr);
    });
}

} // namespace vorlane
