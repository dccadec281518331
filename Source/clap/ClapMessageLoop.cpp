/*
 * Lets JUCE's messages run on a CLAP host's own event loop, which matters on Linux. Instances add
 * and remove their hosts, and the loop attaches to one at a time, the first in the list that
 * offers descriptors or timers. That host's onFd and onTimer calls then run JUCE's descriptor
 * callbacks. When the attached host leaves, the loop moves on to another in the list.
 */
#include "ClapMessageLoop.h"

#include <algorithm>

#if JUCE_LINUX
 #include <poll.h>
#endif

namespace vorlane::clap
{

ClapMessageLoop::ClapMessageLoop()
{
#if JUCE_LINUX
    // From here on JUCE calls fdCallbacksChanged whenever its set of descriptors changes.
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
#endif
}

ClapMessageLoop::~ClapMessageLoop()
{
    detach();
#if JUCE_LINUX
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
#endif
}

void ClapMessageLoop::addHost (const clap_host_t* host)
{
    Host h;
    h.host = host;
#if JUCE_LINUX
    h.fds = static_cast<const clap_host_posix_fd_support_t*> (host->get_extension (host, CLAP_EXT_POSIX_FD_SUPPORT));
    // An extension with a missing function counts as absent, so the later code can call its
    // functions without further checks.
    if (h.fds != nullptr && (h.fds->register_fd == nullptr || h.fds->modify_fd == nullptr || h.fds->unregister_fd == nullptr))
        h.fds = nullptr;
#endif
    h.timers = static_cast<const clap_host_timer_support_t*> (host->get_extension (host, CLAP_EXT_TIMER_SUPPORT));
    if (h.timers != nullptr && (h.timers->register_timer == nullptr || h.timers->unregister_timer == nullptr))
        h.timers = nullptr;

    hosts.push_back (h);

    if (attached.host == nullptr)
        attach();
}

void ClapMessageLoop::removeHost (const clap_host_t* host)
{
    // Detaching calls into the host to unregister, so it must happen while the host is still valid
    // and before another one is chosen.
    if (attached.host == host)
        detach();

    hosts.erase (std::remove_if (hosts.begin(), hosts.end(), [host] (const Host& h) { return h.host == host; }),
                 hosts.end());

    if (attached.host == nullptr)
        attach();
}

bool ClapMessageLoop::isRunning() const noexcept
{
#if JUCE_LINUX
    return attached.fds != nullptr || hasTimer;
#else
    return true;
#endif
}

void ClapMessageLoop::attach()
{
    for (const auto& h : hosts)
    {
        if (h.fds == nullptr && h.timers == nullptr)
            continue;

        // Set before fdCallbacksChanged, which registers with the attached host and returns early
        // when there is none.
        attached = h;
#if JUCE_LINUX
        fdCallbacksChanged();
        // Without posix-fd-support the descriptors are polled on a timer.
        if (h.fds == nullptr)
            hasTimer = h.timers->register_timer (h.host, timerPeriodMs, &timer);
#endif
        return;
    }
}

void ClapMessageLoop::detach()
{
    if (attached.host == nullptr)
        return;

    if (attached.fds != nullptr)
        for (int fd : registeredFds)
            attached.fds->unregister_fd (attached.host, fd);
    registeredFds.clear();

    if (hasTimer)
        attached.timers->unregister_timer (attached.host, timer);
    hasTimer = false;
    timer = CLAP_INVALID_ID;
    attached = {};
}

#if JUCE_LINUX
void ClapMessageLoop::fdCallbacksChanged()
{
    if (attached.fds == nullptr)
        return;

    auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
    // Sorted for the binary searches below. If 5 and 7 were registered and JUCE now has 7 and 9,
    // then 5 is unregistered, 9 is registered and 7 is left alone.
    std::sort (fds.begin(), fds.end());

    for (int fd : registeredFds)
        if (! std::binary_search (fds.begin(), fds.end(), fd))
            attached.fds->unregister_fd (attached.host, fd);

    for (int fd : fds)
        if (std::find (registeredFds.begin(), registeredFds.end(), fd) == registeredFds.end())
            attached.fds->register_fd (attached.host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR);

    registeredFds = std::move (fds);
}
#endif

void ClapMessageLoop::onFd (const clap_host_t* host, int fd)
{
#if JUCE_LINUX
    // Descriptors are registered with the attached host alone, so a call from another host is
    // stale or not ours.
    if (host == attached.host)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
#else
    juce::ignoreUnused (host, fd);
#endif
}

void ClapMessageLoop::onTimer (const clap_host_t* host, clap_id id)
{
    if (host == attached.host && hasTimer && id == timer)
        dispatchPending();
}

void ClapMessageLoop::dispatchPending()
{
#if JUCE_LINUX
    // Bounded: a message may post another (a repaint, an async update).
    for (int round = 0; round < 64; ++round)
    {
        // Fetched anew each round, because a callback may have added or removed descriptors.
        const auto fds = juce::LinuxEventLoopInternal::getRegisteredFds();
        std::vector<pollfd> polled;
        polled.reserve (fds.size());
        for (int fd : fds)
            polled.push_back ({ fd, POLLIN, 0 });

        // A timeout of 0 makes poll return at once, so the host's main thread never waits here.
        // The rounds end as soon as nothing is ready.
        if (polled.empty() || ::poll (polled.data(), (nfds_t) polled.size(), 0) <= 0)
            return;

        for (const auto& p : polled)
            if ((p.revents & (POLLIN | POLLERR | POLLHUP)) != 0)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (p.fd);
    }
#endif
}

} // namespace vorlane::clap
