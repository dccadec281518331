#pragma once

#include <vector>

#include <juce_events/juce_events.h>
#if JUCE_LINUX
 #include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

#include <clap/host.h>
#include <clap/ext/timer-support.h>

#include "ClapExtensions.h"

namespace vorlane::clap
{

/** JUCE's message loop inside a CLAP host, shared by every instance in the
    process (hold it through a juce::SharedResourcePointer).

    The first holder initialises JUCE on the host's main thread, which becomes
    JUCE's message thread; the last one shuts it down. On Linux JUCE's messages,
    timers and X11 events all arrive on file descriptors: they are registered
    with one instance's host through posix-fd-support (the host calls on_fd when
    one is readable), and where a host lacks it, a timer of the host's
    timer-support polls them. When that instance goes, the next one's host takes
    over. On Windows the host's own message pump runs JUCE's window messages. */
class ClapMessageLoop
#if JUCE_LINUX
    : private juce::LinuxEventLoopInternal::Listener
#endif
{
public:
    ClapMessageLoop();
    ~ClapMessageLoop();

    /** An instance's host, added from its init and removed before it goes.
        [main-thread] */
    void addHost (const clap_host_t* host);
    void removeHost (const clap_host_t* host);

    /** The instance's posix-fd-support and timer-support callbacks. [main-thread] */
    void onFd (const clap_host_t* host, int fd);
    void onTimer (const clap_host_t* host, clap_id timer);

    /** Whether JUCE's messages reach the main thread: true once a host with
        posix-fd-support or timer-support is attached (always on Windows). */
    bool isRunning() const noexcept;

    /** Runs every message and event waiting now, without blocking (for the
        main-thread calls a host makes, and for hosts without either extension). */
    void dispatchPending();

    static constexpr uint32_t timerPeriodMs = 10;

private:
    struct Host
    {
        const clap_host_t* host = nullptr;
        const clap_host_posix_fd_support_t* fds = nullptr;
        const clap_host_timer_support_t* timers = nullptr;
    };

    void attach();
    void detach();
#if JUCE_LINUX
    void fdCallbacksChanged() override;
#endif

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    std::vector<Host> hosts;
    Host attached;
    std::vector<int> registeredFds;
    clap_id timer = CLAP_INVALID_ID;
    bool hasTimer = false;

    JUCE_DECLARE_NON_COPYABLE (ClapMessageLoop)
};

} // namespace vorlane::clap
