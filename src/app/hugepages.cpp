// The program's allocation functions: large blocks (the editor's text and
// style buffers for a big file) are marked for transparent huge pages.
// Filling hundreds of megabytes four kilobytes at a time is most of what
// holds the window while a very large file opens; with huge pages it takes a
// fraction of that. Linked into the executables only, and left out of
// sanitizer builds, which bring allocation functions of their own.
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__) && !defined(ZORVIK_SANITIZE)
#include <sys/mman.h>

namespace {

constexpr std::size_t LargeBlock = std::size_t(32) << 20;
constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;

// Large blocks come from mmap and are untouched yet; the advice must come
// before the first write.
void adviseHugePages(void* block, std::size_t size)
{
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = (start + size) & ~(HugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

void* operator new(std::size_t size)
{
    for (;;) {
        if (size >= LargeBlock) {
            // Aligned to a huge page, so that all of the block can be one.
            const std::size_t rounded = (size + HugePage - 1) & ~std::size_t(HugePage - 1);
            if (void* block = std::aligned_alloc(HugePage, rounded)) {
                adviseHugePages(block, rounded);
                return block;
            }
        } else if (void* block = std::malloc(size ? size : 1)) {
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
#endif
