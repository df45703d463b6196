#include "app/live/companion.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/live/record_store.hpp"
#include "app/live/report_view.hpp"
#include "app/live/screen.hpp"
#include "app/live/session.hpp"
#include "app/live/terminal.hpp"
#include "app/run.hpp"
#include "app/storage.hpp"
#include "predict/answer.hpp"
#include "text/messages.hpp"

namespace skirmcast::live {

namespace {

constexpr int kInput = 0;
constexpr int kOutput = 1;
constexpr std::string_view kLiveArgument = "--live";

bool asksForCompanion(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && kLiveArgument == argv[i]) {
            return true;
        }
    }
#ifdef _WIN32
    // Double-clicked in Explorer: the window is the program's alone.
    return hasConsoleOfItsOwn();
#else
    return false;
#endif
}

// The options as a one-shot run reads them, and whether it holds a pattern.
Settings scanned(int argc, const char* const* argv, bool& patternGiven) {
    Settings settings;
    std::string pattern(static_cast<std::size_t>(kMaxPatternLength) + 1, '\0');
    scanCommandLine(argc, argv, settings, pattern.data());
    patternGiven = pattern[0] != '\0';
    return settings;
}

// Everything one answer works in, acquired once for the whole session.
struct AnswerWork {
    WorkingStorage storage;
    std::unique_ptr<AnswerScratch> scratch = std::make_unique<AnswerScratch>();
    Answer answer;
};

void answer(AnswerWork& work, Session& session, const PredictionOptions& options) {
    answerRecord(session.record(), options, predictionBuffers(work.storage), *work.scratch, work.answer);
    std::array<Fix, kMaxFixes> fixes{};
    const std::int32_t count = fixesOf(work.answer, fixes);
    session.offerFixes(fixes.data(), count, session.record());
}

}  // namespace

bool companionWanted(int argc, const char* const* argv) {
    if (!asksForCompanion(argc, argv)) {
        return false;
    }
    bool patternGiven = false;
    const Settings settings = scanned(argc, argv, patternGiven);
    return !patternGiven && !settings.showHelp && !settings.showVersion && isInteractive(kInput) &&
           isInteractive(kOutput);
}

int runCompanion(int argc, const char* const* argv) {
    bool patternGiven = false;
    const Settings settings = scanned(argc, argv, patternGiven);
    const PredictionOptions& options = settings;
    const TextForm form = textFormFor(kOutput);

    AnswerWork work;
    if (!acquireStorage(work.storage, [](std::size_t n, std::size_t s) { return std::calloc(n, s); }, std::free)) {
        return -1;  // the one-shot run says so in its own words
    }
    FileStore file(recordFolder());
    std::string record;
    const LoadStatus load = file.load(record);
    // A file that was there but could not be read is left as it is: the
    // run goes on without saving rather than overwrite what it may hold.
    const bool keep = load == LoadStatus::kFresh || load == LoadStatus::kLoaded;
    Session session(record, keep ? &file : nullptr);
    const Keeper keeper{load, file.path()};
    ReportView report(options, form);

    std::unique_ptr<Terminal> terminal = openTerminal(form);
    if (!terminal->enter()) {
        releaseStorage(work.storage, std::free);
        return -1;
    }
    answer(work, session, options);
    bool unsaved = false;
    std::vector<Key> keys;
    for (bool running = true; running;) {
        // The record on screen is the record on disk: it is kept before the
        // frame that shows it goes out, so that no way out, however sudden,
        // loses a battle the player saw counted. (A save with its flush to
        // the disk takes well under a millisecond.)
        if (unsaved) {
            unsaved = false;
            session.save();
        }
        const TerminalSize size = terminal->size();
        const Frame frame = session.view() == View::kReport
                                ? composeReport(report, size.width, size.height, form)
                                : composeMain(&work.answer, session, keeper, size.width, size.height, form);
        if (!terminal->draw(frame)) {
            break;
        }
        keys.clear();
        const Terminal::Wait waited = terminal->wait(keys);
        if (waited == Terminal::Wait::kGone) {
            break;
        }
        for (const Key& key : keys) {
            const Session::Outcome outcome = session.press(key);
            if (outcome.quit) {
                running = false;
                break;
            }
            if (outcome.recordChanged) {
                // Answered at once: a fix key later in the same batch means
                // a slip of this record.
                answer(work, session, options);
                unsaved = true;
            }
            if (outcome.openReport) {
                // The answer on hand is the record's: every change is answered at once.
                report.open(session.record(),
                            work.answer.status == AnswerStatus::kReady ? &work.answer.record : nullptr);
            }
            if (outcome.scroll != Scroll::kNone) {
                const TerminalSize now = terminal->size();
                report.scroll(outcome.scroll, reportRows(now.height), std::max(1, now.width - 1));
            }
        }
    }
    if (unsaved) {
        session.save();
    }
    terminal->leave();
    releaseStorage(work.storage, std::free);
    return kExitSuccess;
}

}  // namespace skirmcast::live
