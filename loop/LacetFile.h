// Loop files (".qv"): one byte per segment, sign and magnitude, no header.
#pragma once

class Lacet;

// Writes `lacet` to `path` through the program's one replace routine
// (files/ReplaceFile.h): through a link its final target is written, the old
// file keeps its mode and is replaced only once the new bytes are complete
// on disk; on any failure it is left as it was. False after a message box of
// its own.
bool SaveLacet(char* path, Lacet& lacet);

// Replaces the segments of `lacet` by those of the file `path`, updates the
// loop and marks its document (HandleParent) as saved. False, after a message
// box of its own, with `lacet` unchanged.
bool LoadLacet(char* path, Lacet& lacet);

namespace vorn {

// The byte of a length, for lengths from -127 to 127 (0 stores as 0x80).
unsigned char EncodeLength(int length);
// The length of a byte: bit 7 is the sign, bits 6 to 0 the magnitude.
int DecodeLength(unsigned char byte);
// The longest length a byte can hold, either way.
inline constexpr int kMaxStoredLength = 127;

}  // namespace vorn
