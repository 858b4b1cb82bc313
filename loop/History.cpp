#include "loop/History.h"

#include "loop/Lacet.h"
#include "loop/Messages.h"

#include <algorithm>

namespace vorn {

namespace {

// The chain as a step keeps it, read in one walk that also finds the
// indexes of the selected segment and of `other` (-1 when not there): a huge
// loop's segments lie all over memory, and each walk costs.
std::vector<SegmentState> ChainStates(const Lacet& lacet, std::int32_t& active,
                                      const Ligne* other = nullptr,
                                      std::int32_t* otherIndex = nullptr, std::size_t sizeHint = 0)
{
    std::vector<SegmentState> states;
    states.reserve(sizeHint);
    active = -1;
    if (otherIndex != nullptr) {
        *otherIndex = -1;
    }
    std::int32_t i = 0;
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext, ++i) {
        states.push_back(SegmentState{l->Length, l->AutoAdded});
        if (l == lacet.pActive) {
            active = i;
        }
        if (l == other && otherIndex != nullptr) {
            *otherIndex = i;
        }
    }
    return states;
}

// A hash of the lengths and marks, one multiplication a segment: tells a
// chain from the one a step was made on.
std::uint64_t Hash(const std::vector<SegmentState>& states)
{
    std::uint64_t h = 1469598103934665603ull ^ states.size();
    for (const SegmentState& s : states) {
        const std::uint64_t v = static_cast<std::uint32_t>(s.Length) |
                                (static_cast<std::uint64_t>(s.AutoAdded ? 1 : 0) << 32);
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    return h;
}

// The closing segments that end the chain.
std::size_t TailLength(const std::vector<SegmentState>& states)
{
    std::size_t n = 0;
    while (n < states.size() && states[states.size() - 1 - n].AutoAdded) {
        ++n;
    }
    return n;
}

std::size_t VectorBytes(const std::vector<SegmentState>& v)
{
    return v.capacity() * sizeof(SegmentState);
}

// Puts `with` in the place of the `count` segments from index `at`. The
// segments that stay in place keep their windows (and their collapsed
// state, which is the view's); new ones get theirs at the next drawing.
void ReplaceSegments(Lacet& lacet, std::size_t at, std::size_t count,
                     const std::vector<SegmentState>& with)
{
    Ligne* prev = nullptr;
    Ligne* cur = lacet.pFirst;
    for (std::size_t i = 0; i < at && cur != nullptr; ++i) {
        prev = cur;
        cur = cur->pNext;
    }
    std::size_t i = 0;
    for (; i < with.size() && i < count && cur != nullptr; ++i) {
        cur->Length = with[i].Length;
        cur->AutoAdded = with[i].AutoAdded;
        prev = cur;
        cur = cur->pNext;
    }
    // Fewer segments than before: the rest of the old run goes.
    for (std::size_t k = i; k < count && cur != nullptr; ++k) {
        Ligne* next = cur->pNext;
        if (prev != nullptr) {
            prev->pNext = next;
        } else {
            lacet.pFirst = next;
        }
        if (next != nullptr) {
            next->pPrev = prev;
        } else {
            lacet.pLast = prev;
        }
        cur->pPrev = cur->pNext = nullptr;
        delete cur;
        cur = next;
    }
    // More: the rest of the new run, linked in before `cur`.
    for (std::size_t k = i; k < with.size(); ++k) {
        Ligne* added = new Ligne(&lacet);
        added->Length = with[k].Length;
        added->AutoAdded = with[k].AutoAdded;
        added->pPrev = prev;
        added->pNext = cur;
        if (prev != nullptr) {
            prev->pNext = added;
        } else {
            lacet.pFirst = added;
        }
        if (cur != nullptr) {
            cur->pPrev = added;
        } else {
            lacet.pLast = added;
        }
        prev = added;
    }
}

Ligne* SegmentAt(const Lacet& lacet, std::int32_t index)
{
    if (index < 0) {
        return nullptr;
    }
    Ligne* l = lacet.pFirst;
    for (std::int32_t i = 0; i < index && l != nullptr; ++i) {
        l = l->pNext;
    }
    return l;
}

}  // namespace

int IndexOf(const Lacet& lacet, const Ligne* ligne)
{
    int i = 0;
    for (const Ligne* l = lacet.pFirst; l != nullptr; l = l->pNext, ++i) {
        if (l == ligne) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- History

std::size_t History::Step::Bytes() const
{
    return sizeof(Step) + VectorBytes(before) + VectorBytes(after) + VectorBytes(tailBefore) +
           VectorBytes(tailAfter);
}

History::~History()
{
    // The loop dies under an open record (its document closed while the
    // change's update ran): the record has nothing left to store.
    if (open_ != nullptr) {
        open_->lacet_ = nullptr;
    }
}

void History::Clear()
{
    steps_.clear();
    position_ = 0;
    saved_ = 0;
    bytes_ = 0;
    mergeable_ = false;
}

void History::MarkSaved()
{
    saved_ = position_;
    // A change after the save is a step of its own, so that undoing it
    // comes back to the saved loop.
    mergeable_ = false;
}

void History::SetLimits(std::size_t maxSteps, std::size_t maxBytes)
{
    maxSteps_ = std::max<std::size_t>(maxSteps, 1);
    maxBytes_ = maxBytes;
    while (steps_.size() > maxSteps_ || (bytes_ > maxBytes_ && steps_.size() > 1)) {
        DropOldest();
    }
}

void History::DropOldest()
{
    bytes_ -= steps_.front().Bytes();
    steps_.pop_front();
    if (position_ > 0) {
        --position_;
    }
    // The saved loop lay before the dropped step: no position leads back.
    saved_ = saved_ == 0 ? static_cast<std::size_t>(-1) : saved_ - 1;
}

void History::Push(Step step)
{
    // A new change ends what was undone.
    while (steps_.size() > position_) {
        bytes_ -= steps_.back().Bytes();
        steps_.pop_back();
    }
    if (saved_ != static_cast<std::size_t>(-1) && saved_ > position_) {
        saved_ = static_cast<std::size_t>(-1);
    }
    step.before.shrink_to_fit();
    step.after.shrink_to_fit();
    step.tailBefore.shrink_to_fit();
    step.tailAfter.shrink_to_fit();
    bytes_ += step.Bytes();
    steps_.push_back(std::move(step));
    position_ = steps_.size();
    // The newest step stays whatever it costs: it is the one change the
    // user can see being undone.
    while (steps_.size() > maxSteps_ || (bytes_ > maxBytes_ && steps_.size() > 1)) {
        DropOldest();
    }
}

bool History::Apply(Lacet& lacet, bool undo)
{
    if (undo ? !CanUndo() : !CanRedo()) {
        return false;
    }
    Step& step = steps_[undo ? position_ - 1 : position_];
    {
        std::int32_t unused = -1;
        const std::vector<SegmentState> now = ChainStates(lacet, unused);
        const std::uint32_t size = undo ? step.sizeAfter : step.sizeBefore;
        const std::uint64_t hash = undo ? step.hashAfter : step.hashBefore;
        if (now.size() != size || Hash(now) != hash) {
            // Something changed the chain without a step: applying this one
            // would build some other loop.
            Clear();
            saved_ = static_cast<std::size_t>(-1);
            return false;
        }
    }
    const std::vector<SegmentState>& run = undo ? step.before : step.after;
    const std::vector<SegmentState>& runNow = undo ? step.after : step.before;
    const std::vector<SegmentState>& tail = undo ? step.tailBefore : step.tailAfter;
    const std::vector<SegmentState>& tailNow = undo ? step.tailAfter : step.tailBefore;
    const std::int32_t active = undo ? step.activeBefore : step.activeAfter;
    const std::uint32_t sizeNow = undo ? step.sizeAfter : step.sizeBefore;
    {
        ChainRebuild rebuild(&lacet);
        // The tail first: it lies after the run, whose index stays good.
        ReplaceSegments(lacet, sizeNow - tailNow.size(), tailNow.size(), tail);
        ReplaceSegments(lacet, step.at, runNow.size(), run);
    }
    position_ = undo ? position_ - 1 : position_ + 1;
    mergeable_ = false;
    const bool atSaved = AtSaved();

    // The selected segment, with the keyboard focus as a click gives it.
    Ligne* selected = SegmentAt(lacet, active);
    if (selected != nullptr) {
        FocusLigne(selected);
        lacet.SetActive(selected);
    } else {
        lacet.SetActive(nullptr);
    }
    const HWND window = lacet.HandleParent;
    lacet.UpDateLacet();
    // The update marked the document modified; back at the saved loop it
    // is not. (Nothing of the loop is used from here on: the update may
    // have closed its document.)
    if (atSaved) {
        SendMessageA(window, WM_DOCMODIFIED, 0, 0);
    }
    return true;
}

bool UndoEdit(Lacet& lacet)
{
    return lacet.Historique.Apply(lacet, true);
}

bool RedoEdit(Lacet& lacet)
{
    return lacet.Historique.Apply(lacet, false);
}

// ---------------------------------------------------------------- EditRecord

EditRecord::EditRecord(Lacet& lacet, EditKind kind, const Ligne* segment)
    : lacet_(&lacet), kind_(kind), segment_(-1)
{
    History& history = lacet.Historique;
    if (history.open_ != nullptr) {
        lacet_ = nullptr;  // part of the record already open
        return;
    }
    history.open_ = this;
    // The chain is usually as long as after the last change.
    before_ = ChainStates(lacet, activeBefore_, segment, &segment_, history.lastSize_ + 2);
}

EditRecord::~EditRecord()
{
    if (lacet_ == nullptr) {
        return;
    }
    Lacet& lacet = *lacet_;
    History& history = lacet.Historique;
    history.open_ = nullptr;

    std::int32_t activeAfter = -1;
    std::vector<SegmentState> after =
        ChainStates(lacet, activeAfter, nullptr, nullptr, before_.size() + 2);
    history.lastSize_ = after.size();
    const std::vector<SegmentState>& before = before_;
    const std::size_t tailB = TailLength(before);
    const std::size_t tailA = TailLength(after);
    const std::size_t frontB = before.size() - tailB;
    const std::size_t frontA = after.size() - tailA;
    // The run that changed: what the two fronts do not share at either end.
    std::size_t prefix = 0;
    while (prefix < frontB && prefix < frontA && before[prefix] == after[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < frontB - prefix && suffix < frontA - prefix &&
           before[frontB - 1 - suffix] == after[frontA - 1 - suffix]) {
        ++suffix;
    }

    History::Step step;
    step.kind = kind_;
    step.segment = segment_;
    step.at = static_cast<std::uint32_t>(prefix);
    step.before.assign(before.begin() + static_cast<long>(prefix),
                       before.begin() + static_cast<long>(frontB - suffix));
    step.after.assign(after.begin() + static_cast<long>(prefix),
                      after.begin() + static_cast<long>(frontA - suffix));
    step.tailBefore.assign(before.begin() + static_cast<long>(frontB), before.end());
    step.tailAfter.assign(after.begin() + static_cast<long>(frontA), after.end());
    step.activeBefore = activeBefore_;
    step.activeAfter = activeAfter;
    step.sizeBefore = static_cast<std::uint32_t>(before.size());
    step.sizeAfter = static_cast<std::uint32_t>(after.size());
    step.hashBefore = Hash(before);
    step.hashAfter = Hash(after);
    if (step.Empty()) {
        return;  // nothing changed: no step, and the top one stays open
    }

    // The next length change of the same segment joins this step.
    if (history.mergeable_ && kind_ == EditKind::Length && history.position_ > 0 &&
        history.position_ == history.steps_.size()) {
        History::Step& top = history.steps_.back();
        if (top.kind == EditKind::Length && top.segment == segment_ && top.at == step.at &&
            top.after.size() == step.before.size() && top.hashAfter == step.hashBefore) {
            history.bytes_ -= top.Bytes();
            top.after = std::move(step.after);
            top.tailAfter = std::move(step.tailAfter);
            top.activeAfter = step.activeAfter;
            top.sizeAfter = step.sizeAfter;
            top.hashAfter = step.hashAfter;
            if (top.Empty()) {
                // Back where the step began: it undoes nothing.
                history.steps_.pop_back();
                history.position_ = history.steps_.size();
                history.mergeable_ = false;
                if (history.AtSaved()) {
                    SendMessageA(lacet.HandleParent, WM_DOCMODIFIED, 0, 0);
                }
                return;
            }
            history.bytes_ += top.Bytes();
            return;
        }
    }
    history.Push(std::move(step));
    history.mergeable_ = kind_ == EditKind::Length;
}

}  // namespace vorn
