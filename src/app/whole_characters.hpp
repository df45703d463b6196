// Where a batch of bytes can be cut without splitting a character. The
// writer hands a console its bytes in batches that end wherever the buffer
// filled up, so a batch may end inside a multi-byte character; a console
// written in wide characters must keep that character's start back until the
// rest arrives, or it shows two broken halves.
#pragma once

#include <cstddef>

namespace skirmcast {

inline constexpr unsigned kUtf8CodePage = 65001;
inline constexpr unsigned kShiftJisCodePage = 932;

// Whether a byte leads a double-byte character in a code page other than
// UTF-8 and 932 (Windows asks the system).
using LeadByteTest = bool (*)(unsigned codePage, unsigned char byte);

// The length of the longest run of whole characters at the start of the
// bytes, read in the code page: UTF-8, 932 (Shift_JIS), or any other with
// otherLeadBytes telling its double-byte lead bytes (nullptr: a single-byte
// code page, where every byte is whole). A malformed sequence is never held
// back beyond the bytes that could still complete it.
std::size_t wholeCharacters(unsigned codePage, const char* data, std::size_t size,
                            LeadByteTest otherLeadBytes = nullptr);

}  // namespace skirmcast
