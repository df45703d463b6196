// The run's options, as the command line sets them: what the report holds,
// and whether the help text is wanted instead.
#pragma once

#include "predict/options.hpp"

namespace skirmcast {

struct Settings : PredictionOptions {
    bool showHelp = false;  // -h
};

}  // namespace skirmcast
