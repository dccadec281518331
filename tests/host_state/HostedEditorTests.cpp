// The editor as a Windows host shows it: the plug-in's view embedded in a
// window of the host (the host's HWND as its parent), opened and closed while
// the audio thread runs, and sized by the host. Windows only.
#include <atomic>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "PluginHost.h"
#include "PrivateHome.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace
{

/** The plug-in's own window inside the host's: the descendant whose window
    class the plug-in's module registered. */
HWND pluginWindowIn (HWND host, HMODULE plugin)
{
    struct Search
    {
        HMODULE module;
        HWND found = nullptr;
    } search { plugin };

    EnumChildWindows (
        host,
        [] (HWND window, LPARAM param) -> BOOL
        {
            auto& s = *reinterpret_cast<Search*> (param);
            if (reinterpret_cast<HMODULE> (GetClassLongPtrW (window, GCLP_HMODULE)) != s.module)
                return TRUE;
            s.found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM> (&search));
    return search.found;
}

juce::Point<int> clientSize (HWND window)
{
    RECT r {};
    GetClientRect (window, &r);
    return { (int) (r.right - r.left), (int) (r.bottom - r.top) };
}

TEST (HostedEditor, OpensClosesAndFollowsTheHostWindowWhileAudioRuns)
{
    const auto userData = vorlane::test::userDataFolder ("vorlane-host-state-home");
    userData.getChildFile ("Halvern_Audio/Vorlane.prefs").deleteFile();
    vorlane::test::withoutFactoryBank (userData); // the other hosted tests expect no factory bank
    juce::String error;
    auto plugin = vorlane::host::loadPlugin (VORLANE_VST3_BUNDLE, 48000.0, 256, error);
    ASSERT_NE (plugin, nullptr) << error;
    const auto module = GetModuleHandleW (L"Vorlane.vst3");
    ASSERT_NE (module, nullptr);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int n = 0; running; ++n)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (n * 256 + i)));
            plugin->processBlock (buffer, midi);
            ++blocks;
        }
    });

    const auto settle = [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (200); };
    juce::Point<int> expected { 700, 400 }; // no preferences file yet

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE ("editor " + std::to_string (i + 1));
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (juce::Point<int> (editor->getWidth(), editor->getHeight()), expected);

        editor->addToDesktop (0);
        editor->setVisible (true);
        settle();

        const auto host = static_cast<HWND> (editor->getPeer()->getNativeHandle());
        const auto view = pluginWindowIn (host, module);
        ASSERT_NE (view, nullptr) << "the plug-in's view is not inside the host's window";
        EXPECT_TRUE (IsWindowVisible (view));
        EXPECT_EQ (clientSize (view), expected);

        // The host sizes its window in the editor's own 7:4; the view follows,
        // and the plug-in remembers the size for its next editor.
        expected = { 700 + 175 * (i + 1), (700 + 175 * (i + 1)) * 4 / 7 };
        editor->setSize (expected.x, expected.y);
        settle();
        EXPECT_EQ (clientSize (view), expected);

        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        settle();
        EXPECT_FALSE (IsWindow (view));
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
}

} // namespace
