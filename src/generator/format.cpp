// The two makefile formats' tables and the one the run uses.
#include "generator/format.h"

#include "generator/file_list.h"
#include "generator/makefile.h"
#include "generator/makefile_unix.h"
#include "generator/output.h"
#include "generator/state.h"
#include "generator/unix_targets.h"

// Binds each format's functions and default settings into a constant table, so code holding a
// MakeFormat pointer can call through it without testing which format it has. The null check_roles
// means there is no function behind that entry, so it must be tested before a call.
const MakeFormat gen_dos_format = {
    .defaults = &default_settings,
    .unusable_name = gen_unusable_name,
    .open_output = gen_open_output,
    .check_roles = nullptr,
    .write_header = gen_write_header,
    .write_counts = gen_write_counts,
    .write_first_rule = gen_write_first_rule,
    .write_link_rules = gen_write_link_rules,
    .write_compile_rules = gen_write_compile_rules,
    .write_library_rule = gen_write_library_rule,
    .write_trailer = gen_write_trailer,
};

// Unlike the DOS table, this one supplies check_roles.
const MakeFormat gen_unix_format = {
    .defaults = &unix_default_settings,
    .unusable_name = gen_unix_unusable_source,
    .open_output = gen_unix_open_output,
    .check_roles = gen_unix_check_roles,
    .write_header = gen_unix_write_header,
    .write_counts = gen_unix_write_counts,
    .write_first_rule = gen_unix_write_first_rule,
    .write_link_rules = gen_unix_write_link_rules,
    .write_compile_rules = gen_unix_write_compile_rules,
    .write_library_rule = gen_unix_write_library_rule,
    .write_trailer = gen_unix_write_trailer,
};

// The DOS table applies until this pointer is reassigned; switching formats replaces the pointer,
// since the tables are const.
const MakeFormat *gen_format = &gen_dos_format;
