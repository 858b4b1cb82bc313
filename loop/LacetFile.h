// Loop files (".qv"): one byte per segment, sign and magnitude, no header.
#pragma once

class Lacet;

// Writes `lacet` to `path` through the program's one replace routine
// (files/ReplaceFile.h): through a link its final target is written, the old
// file keeps its mode and is replaced only once the new bytes are complete
// on disk; on any failure it is left as it was. False after a message box of
// its own. When a closing segment (AutoAdded) is longer than a byte holds,
// the file holds the chain without its closing segments, which the next load
// adds again: the file opens to the same loop.
bool SaveLacet(char* path, Lacet& lacet);

// Replaces the segments of `lacet` by those of the file `path`, updates the
// loop and marks its document (HandleParent) as saved. False, after a message
// box of its own, with `lacet` unchanged. A file larger than LoopFileLimit(),
// or whose lengths add up to more lattice points than a loop may have
// (kMaxLatticePoints), is refused before a single segment is built.
bool LoadLacet(char* path, Lacet& lacet);

namespace vorn {

// The byte of a length, for lengths from -127 to 127 (0 stores as 0x80).
unsigned char EncodeLength(int length);
// The length of a byte: bit 7 is the sign, bits 6 to 0 the magnitude.
int DecodeLength(unsigned char byte);
// The longest length a byte can hold, either way.
inline constexpr int kMaxStoredLength = 127;

// The largest loop files read: the editor's, 1 MiB (a segment a byte), and
// vorn-cli's, 16 MiB. The editor's is the default.
inline constexpr unsigned long kEditorLoopFileBytes = 1ul << 20;
inline constexpr unsigned long kCliLoopFileBytes = 1ul << 24;
void SetLoopFileLimit(unsigned long bytes);
unsigned long LoopFileLimit();

}  // namespace vorn
