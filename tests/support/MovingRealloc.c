/* A realloc that always moves the block: a fresh allocation, a copy, a free.
   Preloaded into the linear-cost test, so that a buffer grown a piece at a
   time costs, in counted instructions, what it costs under allocators that
   cannot grow a block in place (AddressSanitizer's among them); glibc often
   grows large blocks without copying and would hide it. */
#define _GNU_SOURCE
#include <malloc.h>
#include <string.h>

extern void* __libc_malloc (size_t);
extern void __libc_free (void*);

void* realloc (void* block, size_t size)
{
    if (block == NULL)
        return __libc_malloc (size);

    if (size == 0)
    {
        __libc_free (block);
        return NULL;
    }

    void* moved = __libc_malloc (size);
    if (moved == NULL)
        return NULL;

    const size_t old = malloc_usable_size (block);
    memcpy (moved, block, old < size ? old : size);
    __libc_free (block);
    return moved;
}
