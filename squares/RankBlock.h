// Room for a list of squares in one block of memory, reserved for the most
// squares the list may come to and paid for only as it fills: address space
// first, pages as they are written. So the threads of a search can write
// their stretches straight into their places in one list, without knowing
// its length in advance and without a copy to join them afterwards.
#pragma once

#include <cstddef>
#include <memory>

struct SquareRanks;

class RankBlock {
public:
    // Room for up to `squares` squares, or null when the system grants no
    // such reservation (the caller then keeps its lists in parts).
    static std::unique_ptr<RankBlock> Reserve(std::size_t squares);
    ~RankBlock();
    RankBlock(const RankBlock&) = delete;
    RankBlock& operator=(const RankBlock&) = delete;

    SquareRanks* data() const { return data_; }
    std::size_t capacity() const { return capacity_; }

    // Gives back the room beyond the first `squares` squares.
    void Trim(std::size_t squares);
    // Bytes of memory the block holds (its pages).
    std::size_t Bytes() const { return bytes_; }

private:
    RankBlock(SquareRanks* data, std::size_t capacity, std::size_t bytes)
        : data_(data), capacity_(capacity), bytes_(bytes)
    {
    }
    SquareRanks* data_;
    std::size_t capacity_;
    std::size_t bytes_;
};
