// Whether two files the run wrote and found say the same: the test that
// leaves a makefile or compile_commands.json in place when a rerun would
// write it again unchanged.
#pragma once

// Whether the two files hold the same bytes but for the lines numbered
// skip_a and skip_b (from 1; 0 skips none), which both must reach; false
// when either cannot be read whole.
bool gen_unix_same_files(const char *one, const char *other, int skip_a = 0, int skip_b = 0);
