// The companion's frames: what the page's glance says, laid out for a
// terminal of a given size. Every figure comes from the structured answer
// and every battle from the record's text; nothing here works out anything
// about the sequence, the listing or the options. At 80 x 24 and above
// everything has room; below, a compact layout keeps the count and the
// next battles first, and the rest as space allows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "app/live/record_store.hpp"
#include "app/live/report_view.hpp"
#include "app/live/screen_text.hpp"
#include "app/live/session.hpp"
#include "predict/answer.hpp"

namespace skirmcast::live {

// The smallest terminal the full layout is made for.
inline constexpr std::int32_t kFullWidth = 80;
inline constexpr std::int32_t kFullHeight = 24;

// Where the record is kept, for the notes about it.
struct Keeper {
    LoadStatus load = LoadStatus::kFresh;
    std::string_view path;
};

// The corrections the answer offers, likeliest first (keys 1 to 9).
std::int32_t fixesOf(const Answer& answer, std::array<Fix, kMaxFixes>& fixes);

// The main view (and the question before clearing): answer is the
// answer to the session's record, or null when there is none to show.
Frame composeMain(const Answer* answer, const Session& session, const Keeper& keeper, std::int32_t width,
                  std::int32_t height, TextForm form);

// The report view.
Frame composeReport(ReportView& report, std::int32_t width, std::int32_t height, TextForm form);

// Rows the report view scrolls in, for a terminal of this size.
std::int32_t reportRows(std::int32_t height);

}  // namespace skirmcast::live
