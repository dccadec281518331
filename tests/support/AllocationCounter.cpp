/*
 * Routes the plain global new and delete through malloc and free, and counts a thread's calls to
 * new while an AllocationCount lives on it.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;
}

void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc may answer a size of 0 with null, which would look like exhaustion here.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace vorlane::test
{

AllocationCount::AllocationCount()
{
    // Starts this thread's total afresh.
    allocations = 0;
    counting = true;
}

AllocationCount::~AllocationCount() { counting = false; }

int AllocationCount::get() const { return allocations; }

} // namespace vorlane::test
