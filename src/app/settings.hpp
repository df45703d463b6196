// The run's options, as the command line sets them: what the report holds,
// and whether the help text or the version is wanted instead.
#pragma once

#include "predict/options.hpp"

namespace skirmcast {

struct Settings : PredictionOptions {
    bool showHelp = false;     // -h
    bool showVersion = false;  // --version
};

}  // namespace skirmcast
