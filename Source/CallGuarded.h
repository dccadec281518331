#pragma once

namespace vorlane
{

/** Runs fn for a C callback of a plug-in client (the LV2's, the CLAP's): no
    exception leaves it, the host gets the callback's failure value instead. */
template <typename Result, typename Fn>
Result callGuarded (Result failure, Fn&& fn) noexcept
{
    try
    {
        return fn();
    }
    catch (...)
    {
        return failure;
    }
}

template <typename Fn>
void callGuarded (Fn&& fn) noexcept
{
    callGuarded (0, [&] { fn(); return 0; });
}

} // namespace vorlane
