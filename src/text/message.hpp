// A text of the program in the two forms it is written in: the Shift_JIS
// (code page 932) bytes that every pipe, file and redirection receives, and
// the UTF-8 that a terminal of a UTF-8 locale (or a Windows console, through
// its wide-character interface) shows as the same Japanese.
//
// Only the Shift_JIS bytes are written by hand (messages.hpp); the UTF-8 form
// is derived from them while the program is compiled, so the two can never
// tell different stories, and the program needs no converter at run time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace skirmcast::text {

// A view of the Shift_JIS bytes, so that whatever wants the program's exact
// bytes (a comparison in a test, a fuzz check) reads a text as before; the
// UTF-8 form rides along, and a Writer picks the form its stream was set up
// for.
struct Message : std::string_view {
    std::string_view utf8;
};

namespace shift_jis {

struct Character {
    std::uint16_t code;       // lead byte << 8 | trail byte
    std::uint32_t codePoint;  // Unicode
};

// Every double-byte character the texts use, in order of code. The texts
// are few and fixed, so a full code-page table would be a thousandfold more
// data for nothing; a text with a character missing here does not compile,
// and the tests check every row against an independent converter.
inline constexpr Character kCharacters[] = {
    {0x8141, 0x3001}, {0x8142, 0x3002}, {0x8145, 0x30FB}, {0x8148, 0xFF1F},  // 、 。 ・ ？
    {0x815B, 0x30FC}, {0x8160, 0xFF5E}, {0x8169, 0xFF08}, {0x816A, 0xFF09},  // ー ～ （ ）
    {0x8175, 0x300C}, {0x8176, 0x300D}, {0x817E, 0x00D7}, {0x819B, 0x25CB},  // 「 」 × ○
    {0x82A0, 0x3042}, {0x82A2, 0x3044}, {0x82A4, 0x3046}, {0x82A6, 0x3048},  // あ い う え
    {0x82A8, 0x304A}, {0x82A9, 0x304B}, {0x82AA, 0x304C}, {0x82AB, 0x304D},  // お か が き
    {0x82AD, 0x304F}, {0x82AF, 0x3051}, {0x82B1, 0x3053}, {0x82B3, 0x3055},  // く け こ さ
    {0x82B5, 0x3057}, {0x82B6, 0x3058}, {0x82B7, 0x3059}, {0x82B8, 0x305A},  // し じ す ず
    {0x82B9, 0x305B}, {0x82BB, 0x305D}, {0x82BD, 0x305F}, {0x82BE, 0x3060},  // せ そ た だ
    {0x82BF, 0x3061}, {0x82C1, 0x3063}, {0x82C2, 0x3064}, {0x82C4, 0x3066},  // ち っ つ て
    {0x82C5, 0x3067}, {0x82C6, 0x3068}, {0x82C7, 0x3069}, {0x82C8, 0x306A},  // で と ど な
    {0x82C9, 0x306B}, {0x82CC, 0x306E}, {0x82CD, 0x306F}, {0x82D1, 0x3073},  // に の は び
    {0x82D7, 0x3079}, {0x82D9, 0x307B}, {0x82DC, 0x307E}, {0x82DD, 0x307F},  // べ ほ ま み
    {0x82DE, 0x3080}, {0x82DF, 0x3081}, {0x82E0, 0x3082}, {0x82E2, 0x3084},  // む め も や
    {0x82E6, 0x3088}, {0x82E7, 0x3089}, {0x82E8, 0x308A}, {0x82E9, 0x308B},  // よ ら り る
    {0x82EA, 0x308C}, {0x82F0, 0x3092}, {0x82F1, 0x3093}, {0x8340, 0x30A1},  // れ を ん ァ
    {0x8342, 0x30A3}, {0x8343, 0x30A4}, {0x8345, 0x30A6}, {0x834C, 0x30AD},  // ィ イ ウ キ
    {0x834E, 0x30AF}, {0x834F, 0x30B0}, {0x8358, 0x30B9}, {0x835E, 0x30BF},  // ク グ ス タ
    {0x8367, 0x30C8}, {0x8368, 0x30C9}, {0x8370, 0x30D1}, {0x8374, 0x30D5},  // ト ド パ フ
    {0x8376, 0x30D7}, {0x837C, 0x30DD}, {0x8380, 0x30E0}, {0x8381, 0x30E1},  // プ ポ ム メ
    {0x8382, 0x30E2}, {0x8389, 0x30E9}, {0x838A, 0x30EA}, {0x838B, 0x30EB},  // モ ラ リ ル
    {0x838C, 0x30EC}, {0x838D, 0x30ED}, {0x8393, 0x30F3}, {0x88C8, 0x4EE5},  // レ ロ ン 以
    {0x88CA, 0x4F4D}, {0x88E1, 0x9055}, {0x897A, 0x8D8A}, {0x899F, 0x62BC},  // 位 違 越 押
    {0x89BA, 0x4E0B}, {0x89BD, 0x4F55}, {0x89F1, 0x56DE}, {0x8A6F, 0x899A},  // 下 何 回 覚
    {0x8ADC, 0x542B}, {0x8AFA, 0x671F}, {0x8B4C, 0x8A18}, {0x8B8E, 0x53BB},  // 含 期 記 去
    {0x8BF3, 0x7A7A}, {0x8C52, 0x8ECD}, {0x8C8F, 0x4EF6}, {0x8CA9, 0x898B},  // 空 軍 件 見
    {0x8CBB, 0x73FE}, {0x8CC5, 0x56FA}, {0x8CE3, 0x5F8C}, {0x8CF3, 0x5019},  // 現 固 後 候
    {0x8D69, 0x7D5E}, {0x8D73, 0x884C}, {0x8D87, 0x5408}, {0x8D91, 0x56FD},  // 絞 行 合 国
    {0x8D9E, 0x8FBC}, {0x8DA1, 0x4ECA}, {0x8DC5, 0x6700}, {0x8DCF, 0x6E08},  // 込 今 最 済
    {0x8DDD, 0x5728}, {0x8E67, 0x4F7F}, {0x8E6E, 0x59CB}, {0x8E77, 0x6307},  // 在 使 始 指
    {0x8E9A, 0x5B57}, {0x8E9F, 0x6B21}, {0x8EA6, 0x793A}, {0x8EB8, 0x5931},  // 字 次 示 失
    {0x8EE6, 0x53D6}, {0x8F49, 0x7D42}, {0x8F6F, 0x51FA}, {0x8F87, 0x9806},  // 取 終 出 順
    {0x8F89, 0x521D}, {0x8F91, 0x66F8}, {0x8FC1, 0x6D88}, {0x8FE3, 0x4E0A},  // 初 書 消 上
    {0x8FEA, 0x5834}, {0x8FED, 0x5E38}, {0x9056, 0x65B0}, {0x9067, 0x8EAB},  // 場 常 新 身
    {0x9094, 0x6570}, {0x90B3, 0x6B63}, {0x90E0, 0x8AAC}, {0x90E6, 0x5148},  // 数 正 説 先
    {0x90ED, 0x6226}, {0x914F, 0x524D}, {0x9153, 0x5168}, {0x9167, 0x7D44},  // 戦 前 全 組
    {0x91AA, 0x6E2C}, {0x91AB, 0x8DB3}, {0x91B1, 0x7D9A}, {0x91B6, 0x5B58},  // 測 足 続 存
    {0x91BD, 0x591A}, {0x91CC, 0x4F53}, {0x91E5, 0x5927}, {0x9266, 0x65AD},  // 多 体 大 断
    {0x926C, 0x5024}, {0x9275, 0x7F6E}, {0x9286, 0x4E2D}, {0x92BC, 0x76F4},  // 値 置 中 直
    {0x92CA, 0x901A}, {0x92E8, 0x5B9A}, {0x92E9, 0x5E1D}, {0x9347, 0x6575},  // 通 定 帝 敵
    {0x936E, 0x6E21}, {0x9372, 0x9014}, {0x9396, 0x5F53}, {0x93AC, 0x95D8},  // 渡 途 当 闘
    {0x93AF, 0x540C}, {0x93C7, 0x8AAD}, {0x93FC, 0x5165}, {0x9473, 0x6557},  // 同 読 入 敗
    {0x94F1, 0x975E}, {0x955C, 0x8868}, {0x9573, 0x4E0D}, {0x95AA, 0x5206},  // 非 表 不 分
    {0x95B6, 0x6587}, {0x95C2, 0x9589}, {0x95DB, 0x4FDD}, {0x95E2, 0x88DC},  // 文 閉 保 補
    {0x95FB, 0x65B9}, {0x9640, 0x6CD5}, {0x9682, 0x9B54}, {0x96BE, 0x660E},  // 方 法 魔 明
    {0x96C5, 0x6EC5}, {0x96DA, 0x76EE}, {0x96DF, 0x623B}, {0x975C, 0x4E88},  // 滅 目 戻 予
    {0x9770, 0x7528}, {0x9790, 0x4E71}, {0x97A4, 0x9678}, {0x97B9, 0x4E86},  // 用 乱 陸 了
    {0x97CD, 0x529B}, {0x97E1, 0x4F8B}, {0x97F1, 0x5217}, {0x985E, 0x9332},  // 力 例 列 録
};

constexpr bool isLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Not constexpr: a constant evaluation that reaches one of these fails, and
// the compiler's message names it. The builds without exceptions (the page's
// module) cannot use throw for this.
inline void textUsesACharacterMissingFromTheTable() {}
inline void textEndsInsideADoubleByteCharacter() {}
inline void textHoldsAByteThatIsNoShiftJisCharacter() {}

// A text with a character not in the table above stops the build here.
constexpr std::uint32_t codePointOf(std::uint16_t code) {
    const auto* found = std::lower_bound(std::begin(kCharacters), std::end(kCharacters), code,
                                         [](const Character& c, std::uint16_t key) { return c.code < key; });
    if (found == std::end(kCharacters) || found->code != code) {
        textUsesACharacterMissingFromTheTable();
        return 0xFFFD;
    }
    return found->codePoint;
}

// Calls emit with each UTF-8 byte of the Shift_JIS text.
template <typename Emit>
constexpr void decode(std::string_view sjis, Emit emit) {
    for (std::size_t i = 0; i < sjis.size(); ++i) {
        const auto byte = static_cast<unsigned char>(sjis[i]);
        std::uint32_t codePoint = byte;
        if (isLeadByte(byte)) {
            if (i + 1 == sjis.size()) {
                textEndsInsideADoubleByteCharacter();
                return;
            }
            codePoint = codePointOf(static_cast<std::uint16_t>(byte << 8 | static_cast<unsigned char>(sjis[++i])));
        } else if (byte >= 0xA1 && byte <= 0xDF) {
            codePoint = 0xFF61 + (byte - 0xA1u);  // half-width katakana
        } else if (byte >= 0x80) {
            textHoldsAByteThatIsNoShiftJisCharacter();
        }
        if (codePoint < 0x80) {
            emit(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            emit(static_cast<char>(0xC0 | codePoint >> 6));
            emit(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            emit(static_cast<char>(0xE0 | codePoint >> 12));
            emit(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
            emit(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
}

// A string literal as a template argument, so that each text's UTF-8 form
// gets an array of its own, sized at compile time.
template <std::size_t N>
struct Literal {
    char bytes[N];
    consteval Literal(const char (&text)[N]) {  // implicit: message<"..."> takes a plain literal
        std::copy(text, text + N, bytes);
    }
    constexpr std::string_view view() const { return {bytes, N - 1}; }
};

template <Literal S>
struct Forms {
    static constexpr std::array<char, S.view().size()> sjis = [] {
        std::array<char, S.view().size()> out{};
        std::copy(S.view().begin(), S.view().end(), out.begin());
        return out;
    }();
    static constexpr std::size_t utf8Size = [] {
        std::size_t size = 0;
        decode(S.view(), [&](char) { ++size; });
        return size;
    }();
    static constexpr std::array<char, utf8Size> utf8 = [] {
        std::array<char, utf8Size> out{};
        std::size_t at = 0;
        decode(S.view(), [&](char c) { out[at++] = c; });
        return out;
    }();
};

}  // namespace shift_jis

// The message whose Shift_JIS bytes are the literal S.
template <shift_jis::Literal S>
consteval Message message() {
    using F = shift_jis::Forms<S>;
    return Message{{F::sjis.data(), F::sjis.size()}, {F::utf8.data(), F::utf8.size()}};
}

}  // namespace skirmcast::text
