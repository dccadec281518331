#pragma once

#include "PluginProcessor.h"

/** Held around every read or replacement of the state tree and the current
    preset name. On the message thread it takes `stateLock`; on any other
    thread (a host's state calls) it first locks the message manager, so that
    JUCE's message-thread users of the tree (the container's flush timer,
    attachments, an editor) cannot run at the same time. */
class VorlaneAudioProcessor::StateAccess
{
public:
    explicit StateAccess (VorlaneAudioProcessor& p)
        : messageLock (needsMessageLock() ? std::make_unique<juce::MessageManagerLock>() : nullptr),
          lock (p.stateLock)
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
