#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include <clap/ext/gui.h>

namespace vorlane::clap
{

class ClapPlugin;

/** The plug-in's editor embedded in a CLAP host's window (the gui extension):
    X11 on Linux, Win32 on Windows, never floating. The editor sits in a
    holder window that is a child of the host's; the host's scale is the
    editor's scale factor, so the host sizes in its pixels and the editor keeps
    its own limits (7:4, its minimum). A size the user drags in the editor is
    asked of the host. [main-thread] */
class ClapEditor : private juce::ComponentListener
{
public:
    explicit ClapEditor (ClapPlugin& owner);
    ~ClapEditor() override;

    static const clap_plugin_gui_t* extension();
    static bool isApiSupported (const char* api, bool isFloating);

    bool setScale (double scale);
    void getSize (uint32_t& width, uint32_t& height) const;
    void adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window_t& window);
    bool setVisible (bool shouldBeVisible);

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void fitHolder();

    ClapPlugin& owner;
    juce::Component holder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    float scale = 1.0f;
    bool settingSize = false;
};

} // namespace vorlane::clap
