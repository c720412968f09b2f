// The generator's shared state.
#include "generator/state.h"

// The output's file starts at -1, not 0, because 0 is a valid descriptor and would pass for an
// open file.
const RunState run_start_state = {
    .settings = {},
    .scan_buffer = nullptr,
    .inventory = nullptr,
    .output = {.name = "", .file = -1, .failed = false, .error = 0},
    .counts = {.exe_count = 0, .obj_count = 0, .library_used = false},
    .format = nullptr,
    .format_state = nullptr,
    .interaction = nullptr,
};

RunState run_state = run_start_state;
