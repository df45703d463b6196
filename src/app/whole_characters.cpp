#include "app/whole_characters.hpp"

#include "text/message.hpp"

namespace skirmcast {

namespace {

unsigned char byteAt(const char* data, std::size_t i) {
    return static_cast<unsigned char>(data[i]);
}

// A UTF-8 character's length follows from its first byte, so only the end
// matters: back over at most three continuation bytes to a lead byte, and
// keep that last sequence only if it is all there.
std::size_t wholeUtf8(const char* data, std::size_t size) {
    std::size_t back = 0;
    while (back < 3 && back < size && (byteAt(data, size - 1 - back) & 0xC0) == 0x80) {
        ++back;
    }
    if (back == size) {
        return size;  // continuation bytes with no lead: nothing to wait for
    }
    const unsigned char lead = byteAt(data, size - 1 - back);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length > back + 1 ? size - 1 - back : size;
}

// A double-byte code page's trail bytes can look like lead bytes (字 is
// 0x8E 0x9A, and 0x9A leads in 932), so the characters are walked from the
// start.
template <typename IsLead>
std::size_t wholeDoubleByte(const char* data, std::size_t size, IsLead isLead) {
    std::size_t i = 0;
    while (i < size) {
        const std::size_t length = isLead(byteAt(data, i)) ? 2 : 1;
        if (i + length > size) {
            break;
        }
        i += length;
    }
    return i;
}

}  // namespace

std::size_t wholeCharacters(unsigned codePage, const char* data, std::size_t size, LeadByteTest otherLeadBytes) {
    if (codePage == kUtf8CodePage) {
        return wholeUtf8(data, size);
    }
    if (codePage == kShiftJisCodePage) {
        return wholeDoubleByte(data, size, text::shift_jis::isLeadByte);
    }
    if (otherLeadBytes == nullptr) {
        return size;
    }
    return wholeDoubleByte(data, size, [&](unsigned char byte) { return otherLeadBytes(codePage, byte); });
}

}  // namespace skirmcast
