#pragma once

#include <juce_events/juce_events.h>

namespace vorlane
{

/** Held around every read or replacement of the state tree and the current
    preset name. On the message thread it takes the document's lock; on any
    other thread (a host's state calls) it first locks the message manager, so
    that JUCE's message-thread users of the tree (the container's flush timer,
    attachments, an editor) cannot run at the same time. */
class StateAccess
{
public:
    explicit StateAccess (juce::CriticalSection& stateLock)
        : messageLock (needsMessageLock() ? std::make_unique<juce::MessageManagerLock>() : nullptr),
          lock (stateLock)
    {
    }

private:
    static bool needsMessageLock()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && ! mm->currentThreadHasLockedMessageManager();
    }

    std::unique_ptr<juce::MessageManagerLock> messageLock;
    const juce::ScopedLock lock;

    JUCE_DECLARE_NON_COPYABLE (StateAccess)
};

} // namespace vorlane
