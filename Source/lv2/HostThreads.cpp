/*
 * Keeps one UI lock and one editor count for the process, and makes the calling thread JUCE's
 * message thread while editors are open.
 */
#include "HostThreads.h"

namespace vorlane::lv2
{

juce::CriticalSection& HostThreads::getUiLock()
{
    static juce::CriticalSection lock;
    return lock;
}

int& HostThreads::numEditors()
{
    static int count = 0;
    return count;
}

void HostThreads::takeMessageThreadWhileEditorsAreOpen()
{
   #if JUCE_LINUX || JUCE_BSD
    if (numEditors() > 0)
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
   #endif
}

} // namespace vorlane::lv2
