#pragma once

#include <juce_events/juce_events.h>

namespace vorlane::lv2
{

/** The message thread and the host's threads.

    With no editor open, JUCE's own message thread runs, and a state call made
    on another thread locks the message manager as usual (the processor does,
    around its state). While any editor exists, the host's UI thread is the
    message thread, and it handles messages only when the host calls an
    editor's idle function: a message-manager lock taken on another thread
    would wait for that call, for ever if it never comes (hosts save and load
    sessions on worker threads). So every UI callback runs under getUiLock(),
    and a state call on another thread takes the same lock and stands in for
    the message thread while it runs: the UI thread is then outside JUCE, so
    nothing waits for it. Each UI callback takes the message thread back
    first. */
struct HostThreads
{
    static juce::CriticalSection& getUiLock();

    /** The number of editors open (under the UI lock). */
    static int& numEditors();

    /** Held by every UI callback. */
    struct UiCallback
    {
        UiCallback() { takeMessageThreadWhileEditorsAreOpen(); }

        const juce::ScopedLock lock { getUiLock() };
    };

    /** Runs fn (a state call, an instance made or deleted) with the message
        thread's access, on whatever thread the host calls from. */
    template <typename Fn>
    static void callWithMessageThreadAccess (Fn&& fn)
    {
        const juce::ScopedLock lock { getUiLock() };
        takeMessageThreadWhileEditorsAreOpen();
        fn();
    }

private:
    static void takeMessageThreadWhileEditorsAreOpen();
};

} // namespace vorlane::lv2
