#pragma once

namespace vorlane::test
{

/** Counts the heap allocations made by the calling thread while it lives.
    Linking AllocationCounter.cpp replaces the global operator new, so a test
    program that uses it is a program of its own. */
class AllocationCount
{
public:
    AllocationCount();
    ~AllocationCount();

    int get() const;

    AllocationCount (const AllocationCount&) = delete;
    AllocationCount& operator= (const AllocationCount&) = delete;
};

} // namespace vorlane::test
