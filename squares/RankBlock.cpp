#include "squares/RankBlock.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <utility>

#include "squares/SquareList.h"

namespace {

std::size_t PageSize()
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

std::size_t RoundUp(std::size_t bytes)
{
    const std::size_t page = PageSize();
    return (bytes + page - 1) / page * page;
}

// Past a few megabytes the list takes huge pages where the system offers
// them on request: writing a fresh list costs a page fault per page, and a
// 4 KB page per 256 squares made those faults cost as much as a fast search.
constexpr std::size_t kHugePagesFrom = std::size_t{8} << 20;

// The pages of the last block given back are kept for the next one: a
// program that searches loop after loop (a script, a benchmark) would
// otherwise pay the faults of every list again, where lists in parts reuse
// what the heap kept. Only one block is kept, and its pages are the
// system's to take back whenever it needs them (MADV_FREE): kept, they cost
// nothing but address space; taken, the next list faults them in afresh.

struct Kept {
    std::mutex lock;
    void* data = nullptr;
    std::size_t bytes = 0;
};

Kept& KeptBlock()
{
    static Kept kept;
    return kept;
}

}  // namespace

std::unique_ptr<RankBlock> RankBlock::Reserve(std::size_t squares)
{
    if (squares == 0) {
        squares = 1;
    }
    if (squares > std::numeric_limits<std::size_t>::max() / 2 / sizeof(SquareRanks)) {
        return nullptr;
    }
    const std::size_t bytes = RoundUp(squares * sizeof(SquareRanks));
    void* p = MAP_FAILED;
    {
        Kept& kept = KeptBlock();
        std::lock_guard<std::mutex> lock(kept.lock);
        if (kept.data != nullptr) {
            // Its pages stay where they are; the rest is address space.
            p = kept.bytes >= bytes ? kept.data
                                    : mremap(kept.data, kept.bytes, bytes, MREMAP_MAYMOVE);
            if (p != MAP_FAILED && kept.bytes > bytes) {
                munmap(static_cast<char*>(p) + bytes, kept.bytes - bytes);
            } else if (p == MAP_FAILED) {
                munmap(kept.data, kept.bytes);
            }
            kept.data = nullptr;
            kept.bytes = 0;
        }
    }
    if (p == MAP_FAILED) {
        // Address space only: no page is committed before it is written, so
        // a reservation for the most squares a loop could have costs nothing.
        p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    if (p == MAP_FAILED) {
        return nullptr;
    }
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePagesFrom) {
        madvise(p, bytes, MADV_HUGEPAGE);
    }
#endif
    return std::unique_ptr<RankBlock>(
        new RankBlock(static_cast<SquareRanks*>(p), bytes / sizeof(SquareRanks), bytes));
}

RankBlock::~RankBlock()
{
#ifdef MADV_FREE
    void* gone = data_;
    std::size_t goneBytes = bytes_;
    {
        Kept& kept = KeptBlock();
        std::lock_guard<std::mutex> lock(kept.lock);
        if (madvise(data_, bytes_, MADV_FREE) == 0) {
            // The newer block is kept; the older one goes.
            std::swap(gone, kept.data);
            std::swap(goneBytes, kept.bytes);
        }
    }
    if (gone != nullptr) {
        munmap(gone, goneBytes);
    }
#else
    munmap(data_, bytes_);
#endif
}

void RankBlock::Trim(std::size_t squares)
{
    const std::size_t keep = RoundUp(std::max<std::size_t>(squares, 1) * sizeof(SquareRanks));
    if (keep < bytes_) {
        munmap(reinterpret_cast<char*>(data_) + keep, bytes_ - keep);
        bytes_ = keep;
        capacity_ = keep / sizeof(SquareRanks);
    }
}
