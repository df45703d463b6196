// Every text the program writes, each stored once, here, as the Shift_JIS
// (code page 932) bytes that reach a pipe or a file. Each is a Message: its
// UTF-8 form, for terminals that show UTF-8, is derived from these bytes at
// compile time (message.hpp). A text that surrounds a number or a name is
// split where the value goes; the writer puts the pieces together. They are
// constants in the header so that each piece is copied with its length known
// at compile time: the largest reports are a million lines of them.
//
// Every byte of a double-byte character is an octal escape, never a raw byte:
// several kanji here (表 is 0x95 0x5C) end in the byte of the backslash, and a
// raw one would be read as an escape by the compiler or mangled by an editor.
// Octal escapes stop after three digits, so a following digit is never taken
// into one. The comment above each line shows what the bytes say:
// tools/sjis-escapes.sh makes both from the text, and a test holds every
// such pair to it.
#pragma once

#include <string_view>

#include "text/message.hpp"

#ifndef SKIRMCAST_VERSION
#error "SKIRMCAST_VERSION comes from the build: the project's version"
#endif

namespace skirmcast::text {

inline constexpr std::string_view kVersion = SKIRMCAST_VERSION;

// Help: banner, then "<name>" kUsageSuffix, then the option lines.
inline constexpr Message kHelpBanner = message<
    "skirmcast " SKIRMCAST_VERSION " - forecasts enemy formations from the battle random sequence\n">();
// --version: the name and the version alone, for scripts and package tools.
inline constexpr Message kVersionLine = message<
    "skirmcast " SKIRMCAST_VERSION "\n">();
inline constexpr Message kUsageSuffix = message<
    ": [option] [encount-pattern]\n">();
inline constexpr Message kHelpOptions = message<
    //   -a [NUMBER]  魔大陸上空での帝国空軍との戦闘の予測を表示する
    "  -a [NUMBER]  \226\202\221\345\227\244\217\343\213\363\202\305\202\314\222\351\215\221\213\363\214\122\202\306\202\314\220\355\223\254\202\314\227\134\221\252\202\360\225\134\216\246\202\267\202\351\n"
    //                数値を指定した場合は「2体組(NUMBER)回」以上の予測のみ表示する
    "               \220\224\222\154\202\360\216\167\222\350\202\265\202\275\217\352\215\207\202\315\201\1652\221\314\221\147(NUMBER)\211\361\201\166\210\310\217\343\202\314\227\134\221\252\202\314\202\335\225\134\216\246\202\267\202\351\n"
    //                (数値を指定しない場合は「2体組3回」以上)
    "               (\220\224\222\154\202\360\216\167\222\350\202\265\202\310\202\242\217\352\215\207\202\315\201\1652\221\314\221\1473\211\361\201\166\210\310\217\343)\n"
    //   -b NUMBER    今後の敵出現予測を何件まで表示するか(0を指定すると非表示)
    "  -b NUMBER    \215\241\214\343\202\314\223\107\217\157\214\273\227\134\221\252\202\360\211\275\214\217\202\334\202\305\225\134\216\246\202\267\202\351\202\251(0\202\360\216\167\222\350\202\267\202\351\202\306\224\361\225\134\216\246)\n"
    //   -m NUMBER    候補を何件まで表示するか(0を指定すると非表示)
    "  -m NUMBER    \214\363\225\342\202\360\211\275\214\217\202\334\202\305\225\134\216\246\202\267\202\351\202\251(0\202\360\216\167\222\350\202\267\202\351\202\306\224\361\225\134\216\246)\n"
    //   -h           使用方法を表示して終了する
    "  -h           \216\147\227\160\225\373\226\100\202\360\225\134\216\246\202\265\202\304\217\111\227\271\202\267\202\351\n"
    "\n">();

// Diagnostics on standard error, each after "<name>".
inline constexpr Message kOutOfMemorySuffix = message<
    // : メモリが不足しています
    ": \203\201\203\202\203\212\202\252\225\163\221\253\202\265\202\304\202\242\202\334\202\267\n">();
inline constexpr Message kWriteFailedSuffix = message<
    // : 出力の書き込みに失敗しました
    ": \217\157\227\315\202\314\217\221\202\253\215\236\202\335\202\311\216\270\224\163\202\265\202\334\202\265\202\275\n">();
inline constexpr Message kInvalidPatternSuffix = message<
    // : 敵出現パターン文字列が不正です
    ": \223\107\217\157\214\273\203\160\203\136\201\133\203\223\225\266\216\232\227\361\202\252\225\163\220\263\202\305\202\267\n">();

// Asked on standard error before a pattern line is read from a terminal;
// the answer is typed on the same line.
inline constexpr Message kPatternPrompt = message<
    // 敵出現パターンを入力してください (例: aabac.[bc]a): 
    "\223\107\217\157\214\273\203\160\203\136\201\133\203\223\202\360\223\374\227\315\202\265\202\304\202\255\202\276\202\263\202\242 (\227\341: aabac.[bc]a): ">();
// The last words in a console window the program has to itself, which
// closes as soon as the program ends.
inline constexpr Message kPressEnterToClose = message<
    "\n"
    // Enter キーを押すとウィンドウを閉じます
    "Enter \203\114\201\133\202\360\211\237\202\267\202\306\203\105\203\102\203\223\203\150\203\105\202\360\225\302\202\266\202\334\202\267">();

// Pattern echo heading; the slots follow on the same line.
inline constexpr Message kEchoHeading = message<
    // 入力出現パターン:
    "\223\374\227\315\217\157\214\273\203\160\203\136\201\133\203\223:\n"
    "  ">();

// "No.<k>: 現在乱数位置: <hex>h, 初期乱数位置: <hex>h\n"; <hex> is "%04X".
inline constexpr Message kCandidateNumber = message<
    "No.">();
inline constexpr Message kCandidateCurrent = message<
    // : 現在乱数位置: 
    ": \214\273\215\335\227\220\220\224\210\312\222\165: ">();
inline constexpr Message kCandidateInitial = message<
    // h, 初期乱数位置: 
    "h, \217\211\212\372\227\220\220\224\210\312\222\165: ">();
inline constexpr Message kCandidateEnd = message<
    "h\n">();

// "候補が<limit>件を越えたので中断します\n" and "候補数: <count>件\n"
inline constexpr Message kOverLimitPrefix = message<
    // 候補が
    "\214\363\225\342\202\252">();
inline constexpr Message kOverLimitSuffix = message<
    // 件を越えたので中断します
    "\214\217\202\360\211\172\202\246\202\275\202\314\202\305\222\206\222\146\202\265\202\334\202\267\n">();
inline constexpr Message kCountPrefix = message<
    // 候補数: 
    "\214\363\225\342\220\224: ">();
inline constexpr Message kCountSuffix = message<
    // 件
    "\214\217\n">();

// Pair forecast lines:
// "  2体組<j>回: あと<%4d>回戦闘後に出現, 乱数位置: <hex>h, パターン: <letters>\n"
// "          全滅後<%4d>回戦闘後に出現, 乱数位置: <hex>h, パターン: <letters>\n"
inline constexpr Message kPairAheadPrefix = message<
    //   2体組
    "  2\221\314\221\147">();
inline constexpr Message kPairAheadMiddle = message<
    // 回: あと
    "\211\361: \202\240\202\306">();
inline constexpr Message kPairWipePrefix = message<
    //           全滅後
    "          \221\123\226\305\214\343">();
inline constexpr Message kPairDistanceSuffix = message<
    // 回戦闘後に出現
    "\211\361\220\355\223\254\214\343\202\311\217\157\214\273">();
inline constexpr Message kPairPosition = message<
    // , 乱数位置: 
    ", \227\220\220\224\210\312\222\165: ">();
inline constexpr Message kPairLetters = message<
    // h, パターン: 
    "h, \203\160\203\136\201\133\203\223: ">();

// Statistics: heading and header lines, then rows "  <%4d>回目:   <counts>\n".
inline constexpr Message kTableHeading = message<
    // 今後の敵出現予測:
    "\215\241\214\343\202\314\223\107\217\157\214\273\227\134\221\252:\n"
    //   戦闘回数   通常A 通常B 通常C 通常D   固定A 固定B
    "  \220\355\223\254\211\361\220\224   \222\312\217\355A \222\312\217\355B \222\312\217\355C \222\312\217\355D   \214\305\222\350A \214\305\222\350B\n">();
inline constexpr Message kTableRowPrefix = message<
    "  ">();
inline constexpr Message kTableRowSuffix = message<
    // 回目:   
    "\211\361\226\332:   ">();


// ===========================================================================
// The run companion (--live). It says what the page says, in the page's
// words; pieces that surround a number are split where the number goes.

// --- The glance ------------------------------------------------------------
inline constexpr Message kLiveCountPrefix = message<
    // 候補数 
    "\214\363\225\342\220\224 ">();
inline constexpr Message kLiveCountSuffix = message<
    // 件
    "\214\217">();
inline constexpr Message kLiveNoneFits = message<
    // 当てはまる乱数位置がありません
    "\223\226\202\304\202\315\202\334\202\351\227\220\220\224\210\312\222\165\202\252\202\240\202\350\202\334\202\271\202\361">();
inline constexpr Message kLiveAllAgree = message<
    // どの候補でも予測は同じです
    "\202\307\202\314\214\363\225\342\202\305\202\340\227\134\221\252\202\315\223\257\202\266\202\305\202\267">();
inline constexpr Message kLiveStretchesDiffer = message<
    // 次の戦闘は同じ、2体組までの戦闘数は候補で違います
    "\216\237\202\314\220\355\223\254\202\315\223\257\202\266\201\1012\221\314\221\147\202\334\202\305\202\314\220\355\223\254\220\224\202\315\214\363\225\342\202\305\210\341\202\242\202\334\202\267">();
inline constexpr Message kLiveNextSplits = message<
    // 候補によって次の敵が分かれます
    "\214\363\225\342\202\311\202\346\202\301\202\304\216\237\202\314\223\107\202\252\225\252\202\251\202\352\202\334\202\267">();
inline constexpr Message kLiveCurrent = message<
    // 現在乱数位置: 
    "\214\273\215\335\227\220\220\224\210\312\222\165: ">();
inline constexpr Message kLiveInitial = message<
    // 初期乱数位置: 
    "\217\211\212\372\227\220\220\224\210\312\222\165: ">();
inline constexpr Message kLiveNextLabel = message<
    // この先の戦闘
    "\202\261\202\314\220\346\202\314\220\355\223\254">();
inline constexpr Message kLiveBattlesAhead = message<
    // 戦先: 
    "\220\355\220\346: ">();
inline constexpr Message kLiveListSeparator = message<
    // 、
    "\201\101">();
inline constexpr Message kLivePairs = message<
    // 2体組
    "2\221\314\221\147">();
inline constexpr Message kLiveTimes = message<
    // 回
    "\211\361">();
inline constexpr Message kLiveFromNext = message<
    // 次の戦闘から
    "\216\237\202\314\220\355\223\254\202\251\202\347">();
inline constexpr Message kLiveAfter = message<
    // あと
    "\202\240\202\306">();
inline constexpr Message kLiveBattles = message<
    // 戦
    "\220\355">();
inline constexpr Message kLiveNextTo = message<
    // 次～あと
    "\216\237\201\140\202\240\202\306">();
inline constexpr Message kLiveRangeTo = message<
    // ～
    "\201\140">();
inline constexpr Message kLiveIfWiped = message<
    // 全滅なら
    "\221\123\226\305\202\310\202\347">();
inline constexpr Message kLiveOpenParen = message<
    // （
    "\201\151">();
inline constexpr Message kLiveCasesClose = message<
    // 件）
    "\214\217\201\152">();
inline constexpr Message kLiveFirstHint = message<
    // 戦闘のたびに、出た敵を A～D のキーで入力してください。数戦で候補が絞られ、次に出る敵が分かります。
    "\220\355\223\254\202\314\202\275\202\321\202\311\201\101\217\157\202\275\223\107\202\360 A\201\140D \202\314\203\114\201\133\202\305\223\374\227\315\202\265\202\304\202\255\202\276\202\263\202\242\201\102\220\224\220\355\202\305\214\363\225\342\202\252\215\151\202\347\202\352\201\101\216\237\202\311\217\157\202\351\223\107\202\252\225\252\202\251\202\350\202\334\202\267\201\102">();
inline constexpr Message kLiveGroupHint = message<
    // いくつかのうちどれか分からない戦闘は、[ を押してから候補の文字、最後に ] を押します。
    "\202\242\202\255\202\302\202\251\202\314\202\244\202\277\202\307\202\352\202\251\225\252\202\251\202\347\202\310\202\242\220\355\223\254\202\315\201\101[ \202\360\211\237\202\265\202\304\202\251\202\347\214\363\225\342\202\314\225\266\216\232\201\101\215\305\214\343\202\311 ] \202\360\211\237\202\265\202\334\202\267\201\102">();
inline constexpr Message kLiveWipeOutHint = message<
    // 全滅したら、次の戦闘の前に / を押します。
    "\221\123\226\305\202\265\202\275\202\347\201\101\216\237\202\314\220\355\223\254\202\314\221\117\202\311 / \202\360\211\237\202\265\202\334\202\267\201\102">();

// --- The plan and the check ------------------------------------------------
inline constexpr Message kLiveUnderwayPrefix = message<
    // いま途中（6戦中
    "\202\242\202\334\223\162\222\206\201\1516\220\355\222\206">();
inline constexpr Message kLiveUnderwaySuffix = message<
    // 戦済み）
    "\220\355\215\317\202\335\201\152">();
inline constexpr Message kLiveCheckMatch = message<
    // ○ 予測どおり
    "\201\233 \227\134\221\252\202\307\202\250\202\350">();
inline constexpr Message kLiveCheckDiffersPrefix = message<
    // × 予測は
    "\201\176 \227\134\221\252\202\315">();
inline constexpr Message kLiveCheckDiffersSuffix = message<
    // でした
    "\202\305\202\265\202\275">();

// --- Slips -----------------------------------------------------------------
inline constexpr Message kLiveAfterWipeOut = message<
    // 回目の全滅後
    "\211\361\226\332\202\314\221\123\226\305\214\343">();
inline constexpr Message kLiveSlipBattle = message<
    // 戦目が
    "\220\355\226\332\202\252">();
inline constexpr Message kLiveSlipInstead = message<
    // ではなく
    "\202\305\202\315\202\310\202\255">();
inline constexpr Message kLiveSlipIf = message<
    // なら 
    "\202\310\202\347 ">();
inline constexpr Message kLiveSlipOneCase = message<
    // 1件: 
    "1\214\217: ">();
inline constexpr Message kLiveSlipExample = message<
    // 件（例: 
    "\214\217\201\151\227\341: ">();
inline constexpr Message kLiveSlipWhere = message<
    // 現在乱数位置 
    "\214\273\215\335\227\220\220\224\210\312\222\165 ">();
inline constexpr Message kLiveCloseParen = message<
    // ）
    "\201\152">();
inline constexpr Message kLiveFixBattle = message<
    // 戦目を
    "\220\355\226\332\202\360">();
inline constexpr Message kLiveFixTo = message<
    // に直す
    "\202\311\222\274\202\267">();
inline constexpr Message kLiveFixAnd = message<
    // ・
    "\201\105">();
inline constexpr Message kLiveSlipNone = message<
    // 1戦や2戦の入力違いでは説明できません。記録の始めから見直すか、覚えていない戦闘を「.」にしてください。
    "1\220\355\202\3422\220\355\202\314\223\374\227\315\210\341\202\242\202\305\202\315\220\340\226\276\202\305\202\253\202\334\202\271\202\361\201\102\213\114\230\136\202\314\216\156\202\337\202\251\202\347\214\251\222\274\202\267\202\251\201\101\212\157\202\246\202\304\202\242\202\310\202\242\220\355\223\254\202\360\201\165.\201\166\202\311\202\265\202\304\202\255\202\276\202\263\202\242\201\102">();
inline constexpr Message kLiveSlipOne = message<
    // どこか1戦の入力違いなら、次のどれかです（ありそうな順）。
    "\202\307\202\261\202\2511\220\355\202\314\223\374\227\315\210\341\202\242\202\310\202\347\201\101\216\237\202\314\202\307\202\352\202\251\202\305\202\267\201\151\202\240\202\350\202\273\202\244\202\310\217\207\201\152\201\102">();
inline constexpr Message kLiveSlipTwo = message<
    // 1戦の入力違いでは説明できませんが、2戦の入力違いなら次のどれかです（ありそうな順）。
    "1\220\355\202\314\223\374\227\315\210\341\202\242\202\305\202\315\220\340\226\276\202\305\202\253\202\334\202\271\202\361\202\252\201\1012\220\355\202\314\223\374\227\315\210\341\202\242\202\310\202\347\216\237\202\314\202\307\202\352\202\251\202\305\202\267\201\151\202\240\202\350\202\273\202\244\202\310\217\207\201\152\201\102">();
inline constexpr Message kLiveSlipMorePrefix = message<
    // ほかに
    "\202\331\202\251\202\311">();
inline constexpr Message kLiveSlipMoreSuffix = message<
    // 通り
    "\222\312\202\350">();
inline constexpr Message kLiveSlipKeepGoing = message<
    // 直さずに入力を続けても、入力のたびに絞り込み直します。
    "\222\274\202\263\202\270\202\311\223\374\227\315\202\360\221\261\202\257\202\304\202\340\201\101\223\374\227\315\202\314\202\275\202\321\202\311\215\151\202\350\215\236\202\335\222\274\202\265\202\334\202\267\201\102">();

// --- Record and keys -------------------------------------------------------
inline constexpr Message kLiveRecordLabel = message<
    // 記録 
    "\213\114\230\136 ">();
inline constexpr Message kLiveBattleOrdinal = message<
    // 戦目
    "\220\355\226\332">();
inline constexpr Message kLiveHelpRecord = message<
    // A～D . [ ]: 記録
    "A\201\140D . [ ]: \213\114\230\136">();
inline constexpr Message kLiveHelpGroupLetters = message<
    // A～D: 候補の文字
    "A\201\140D: \214\363\225\342\202\314\225\266\216\232">();
inline constexpr Message kLiveHelpGroupClose = message<
    // ]: どれかの組を閉じる
    "]: \202\307\202\352\202\251\202\314\221\147\202\360\225\302\202\266\202\351">();
inline constexpr Message kLiveHelpWipeOut = message<
    // /: 全滅
    "/: \221\123\226\305">();
inline constexpr Message kLiveHelpUndo = message<
    // BS: 1戦取消
    "BS: 1\220\355\216\346\217\301">();
inline constexpr Message kLiveHelpFix = message<
    // : 直す
    ": \222\274\202\267">();
inline constexpr Message kLiveHelpReport = message<
    // R: レポート
    "R: \203\214\203\174\201\133\203\147">();
inline constexpr Message kLiveHelpClear = message<
    // X: 全消去
    "X: \221\123\217\301\213\216">();
inline constexpr Message kLiveHelpQuit = message<
    // Q: 終了
    "Q: \217\111\227\271">();
inline constexpr Message kLiveClearQuestion = message<
    // 記録をすべて消去しますか？  Y: 消去する  N: やめる
    "\213\114\230\136\202\360\202\267\202\327\202\304\217\301\213\216\202\265\202\334\202\267\202\251\201\110  Y: \217\301\213\216\202\267\202\351  N: \202\342\202\337\202\351">();
inline constexpr Message kLiveReportTitle = message<
    // レポート  
    "\203\214\203\174\201\133\203\147  ">();
inline constexpr Message kLiveReportLines = message<
    // 行
    "\215\163">();
inline constexpr Message kLiveHelpScroll = message<
    // 上下・PgUp・PgDn・Home・End: スクロール
    "\217\343\211\272\201\105PgUp\201\105PgDn\201\105Home\201\105End: \203\130\203\116\203\215\201\133\203\213">();
inline constexpr Message kLiveReportSinceWipePrefix = message<
    // 全滅をはさむ記録はプログラムに渡せないので、最後の全滅のあとの
    "\221\123\226\305\202\360\202\315\202\263\202\336\213\114\230\136\202\315\203\166\203\215\203\117\203\211\203\200\202\311\223\156\202\271\202\310\202\242\202\314\202\305\201\101\215\305\214\343\202\314\221\123\226\305\202\314\202\240\202\306\202\314">();
inline constexpr Message kLiveReportSinceWipeSuffix = message<
    // 戦だけのレポートです。それより前の戦闘を含まないため、候補が多めに出ることがあります。
    "\220\355\202\276\202\257\202\314\203\214\203\174\201\133\203\147\202\305\202\267\201\102\202\273\202\352\202\346\202\350\221\117\202\314\220\355\223\254\202\360\212\334\202\334\202\310\202\242\202\275\202\337\201\101\214\363\225\342\202\252\221\275\202\337\202\311\217\157\202\351\202\261\202\306\202\252\202\240\202\350\202\334\202\267\201\102">();
inline constexpr Message kLiveReportNoneSinceWipe = message<
    // 全滅のあとの戦闘がまだないので、レポートはありません。
    "\221\123\226\305\202\314\202\240\202\306\202\314\220\355\223\254\202\252\202\334\202\276\202\310\202\242\202\314\202\305\201\101\203\214\203\174\201\133\203\147\202\315\202\240\202\350\202\334\202\271\202\361\201\102">();
inline constexpr Message kLiveHelpBack = message<
    // Q・Esc: 戻る
    "Q\201\105Esc: \226\337\202\351">();

// --- Keeping the record ----------------------------------------------------
inline constexpr Message kLiveNoFolder = message<
    // 記録の保存先が分かりません（この記録は保存されません）
    "\213\114\230\136\202\314\225\333\221\266\220\346\202\252\225\252\202\251\202\350\202\334\202\271\202\361\201\151\202\261\202\314\213\114\230\136\202\315\225\333\221\266\202\263\202\352\202\334\202\271\202\361\201\152">();
inline constexpr Message kLiveUnreadable = message<
    // 記録ファイルを読めません（新しく始めます。この記録は保存されません）: 
    "\213\114\230\136\203\164\203\100\203\103\203\213\202\360\223\307\202\337\202\334\202\271\202\361\201\151\220\126\202\265\202\255\216\156\202\337\202\334\202\267\201\102\202\261\202\314\213\114\230\136\202\315\225\333\221\266\202\263\202\352\202\334\202\271\202\361\201\152: ">();
inline constexpr Message kLiveCorrupt = message<
    // 記録ファイルの中身が正しくありません（新しく始めます。この記録は保存されません）: 
    "\213\114\230\136\203\164\203\100\203\103\203\213\202\314\222\206\220\147\202\252\220\263\202\265\202\255\202\240\202\350\202\334\202\271\202\361\201\151\220\126\202\265\202\255\216\156\202\337\202\334\202\267\201\102\202\261\202\314\213\114\230\136\202\315\225\333\221\266\202\263\202\352\202\334\202\271\202\361\201\152: ">();
inline constexpr Message kLiveSaveFailed = message<
    // 記録を保存できません: 
    "\213\114\230\136\202\360\225\333\221\266\202\305\202\253\202\334\202\271\202\361: ">();
inline constexpr Message kLiveRecordFull = message<
    // これ以上は記録できません（65536文字まで）
    "\202\261\202\352\210\310\217\343\202\315\213\114\230\136\202\305\202\253\202\334\202\271\202\361\201\15165536\225\266\216\232\202\334\202\305\201\152">();
inline constexpr Message kLiveEmptyGroup = message<
    // 空の組は閉じられません。候補の文字を入れてから ] を押します。
    "\213\363\202\314\221\147\202\315\225\302\202\266\202\347\202\352\202\334\202\271\202\361\201\102\214\363\225\342\202\314\225\266\216\232\202\360\223\374\202\352\202\304\202\251\202\347 ] \202\360\211\237\202\265\202\334\202\267\201\102">();
inline constexpr Message kLiveWipeOutInGroup = message<
    // 組の入力中は全滅を記録できません（] で閉じてから / を押します）。
    "\221\147\202\314\223\374\227\315\222\206\202\315\221\123\226\305\202\360\213\114\230\136\202\305\202\253\202\334\202\271\202\361\201\151] \202\305\225\302\202\266\202\304\202\251\202\347 / \202\360\211\237\202\265\202\334\202\267\201\152\201\102">();
inline constexpr Message kLiveInvalid = message<
    // 敵出現パターン文字列が不正です
    "\223\107\217\157\214\273\203\160\203\136\201\133\203\223\225\266\216\232\227\361\202\252\225\163\220\263\202\305\202\267">();
inline constexpr Message kLiveOutOfMemory = message<
    // メモリが不足しています
    "\203\201\203\202\203\212\202\252\225\163\221\253\202\265\202\304\202\242\202\334\202\267">();

}  // namespace skirmcast::text
