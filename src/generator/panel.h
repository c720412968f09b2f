// The two fixed screens: the backdrop and the make information panel, and
// the screen's state at the start and end of the run.
#pragma once
#include <cstdint>

struct MakeSettings;

// Input slots of each of the panel's fields.
constexpr std::int16_t PANEL_SLOTS = 40;

void gen_backdrop();
// Runs the panel until the settings are accepted (QUIT ends the process with
// status 0); returns the last result of the form editor.
std::int16_t gen_option_panel(MakeSettings *settings, std::int16_t setting_length);
// Notes the text attribute under the cursor as the program starts.
void gen_start_screen();
// Clears the screen in the attribute noted at the start and homes the cursor.
void gen_clear_screen();
