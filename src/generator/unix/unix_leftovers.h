// What runs killed outright (SIGKILL, a machine that went down) left in the
// directory: their temporary makefiles and compile_commands.json files.
#pragma once

// Removes each .braxol-PID-N.tmp and .braxol-PID-N.json.tmp of the current
// directory whose process no longer exists, and nothing else. Called with the
// directory's lock held, so that no live run of braxol is writing one.
void gen_unix_remove_leftovers();
