// The undo history of a loop: every change the user makes to the chain (a
// length, an insertion, a removal, a random loop) is one step, kept as the
// run of segments it replaced and the run it put there, with the closing
// segments at the end and the selected segment on either side. A step costs
// what it changed, not the size of the loop; a key on a segment of a loop of
// 65,000 stores a few numbers. The unit, the start point, the squares shown
// or kept and the hidden or collapsed segment windows are the window's view,
// not the loop, and have no steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

class Lacet;
class Ligne;

namespace vorn {

// One segment as a step keeps it.
struct SegmentState {
    int Length;
    bool AutoAdded;
    bool operator==(const SegmentState&) const = default;
};

// What a change was, for merging: consecutive length changes of the same
// segment are one step, as typing is in a text editor.
enum class EditKind { Length, Insert, Remove, Random };

class EditRecord;

class History {
public:
    // Past either bound the oldest steps go.
    static constexpr std::size_t kMaxSteps = 1000;
    static constexpr std::size_t kMaxBytes = std::size_t{64} << 20;

    History() = default;
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    bool CanUndo() const { return position_ > 0; }
    bool CanRedo() const { return position_ < steps_.size(); }

    // Forgets every step; the loop as it now stands is the one on disk (a
    // loaded file, or a new document's empty chain).
    void Clear();
    // The loop as it now stands is the one on disk.
    void MarkSaved();
    // Whether the loop stands as it was last saved or loaded.
    bool AtSaved() const { return saved_ == position_; }

    std::size_t Steps() const { return steps_.size(); }
    std::size_t Position() const { return position_; }
    // The memory the steps hold, counted as they are stored.
    std::size_t Bytes() const { return bytes_; }

    // Smaller bounds, for tests of the dropping of old steps.
    void SetLimits(std::size_t maxSteps, std::size_t maxBytes);

private:
    friend class EditRecord;
    friend bool UndoEdit(Lacet& lacet);
    friend bool RedoEdit(Lacet& lacet);

    struct Step {
        EditKind kind;
        int segment;  // Length: the segment's index, for merging
        // The run of the chain that changed, from index `at`, before and
        // after; the closing segments at the end, before and after.
        std::uint32_t at;
        std::vector<SegmentState> before, after;
        std::vector<SegmentState> tailBefore, tailAfter;
        // The selected segment's index on either side, -1 for none.
        std::int32_t activeBefore, activeAfter;
        // The whole chain on either side: a step is only ever applied to
        // the chain it was made on.
        std::uint32_t sizeBefore, sizeAfter;
        std::uint64_t hashBefore, hashAfter;

        std::size_t Bytes() const;
        bool Empty() const { return before == after && tailBefore == tailAfter; }
    };

    void Push(Step step);
    void DropOldest();
    bool Apply(Lacet& lacet, bool undo);

    std::deque<Step> steps_;
    std::size_t position_ = 0;  // steps before it are done, from it on undone
    // The position of the saved loop; past the end of any position when the
    // step that leads back to it was dropped.
    std::size_t saved_ = 0;
    std::size_t bytes_ = 0;
    std::size_t maxSteps_ = kMaxSteps;
    std::size_t maxBytes_ = kMaxBytes;
    // The top step may take the next length change of its segment.
    bool mergeable_ = false;
    EditRecord* open_ = nullptr;
    // The chain's length after the last change: room to read the next one.
    std::size_t lastSize_ = 0;
};

// Records one change of the chain as a step of the loop's history. Made
// before the change, it keeps the chain as it stands; when it ends, after
// the change and its update, it stores what changed, and nothing when
// nothing did (a refused edit, a cancelled random loop). A record made while
// another is open on the same loop is part of that one.
class EditRecord {
public:
    // `segment`: with EditKind::Length, the segment changed.
    EditRecord(Lacet& lacet, EditKind kind, const Ligne* segment = nullptr);
    ~EditRecord();
    EditRecord(const EditRecord&) = delete;
    EditRecord& operator=(const EditRecord&) = delete;

private:
    friend class History;
    Lacet* lacet_;  // null once the loop is gone, or for a nested record
    EditKind kind_;
    std::int32_t segment_;
    std::vector<SegmentState> before_;
    std::int32_t activeBefore_ = -1;
};

// Undoes (redoes) the last undone (done) step: the lengths and the selected
// segment come back, then the loop's update runs (closing, points, squares,
// repaint), and the document's modified mark says whether the loop stands as
// it was saved. False when there is nothing to undo (redo), or when the
// chain is no longer the one the step was made on, in which case the
// history is emptied rather than applied to another loop.
bool UndoEdit(Lacet& lacet);
bool RedoEdit(Lacet& lacet);

// The index of `ligne` in the chain (0 for pFirst), -1 when it is not there.
int IndexOf(const Lacet& lacet, const Ligne* ligne);

}  // namespace vorn
