// The two fixed screens: the backdrop and the make information panel, and
// the screen's state at the start and end of the run.
#pragma once
#include <cstdint>

struct MakeSettings;

void gen_backdrop();
// Runs the panel until the settings are accepted (QUIT ends the process with
// status 0); returns the last result of the form editor.
std::int16_t gen_option_panel(MakeSettings *settings);
// Notes the text attribute under the cursor as the program starts.
void gen_start_screen();
// Clears the screen in the attribute noted at the start and homes the cursor.
void gen_clear_screen();
