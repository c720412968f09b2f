// The output of braxol --unix: the temporary file, the checksum written into
// its first line, and the renames that put it in place once it is whole.
#include "generator/unix/unix_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "generator/messages.h"
#include "generator/output.h"
#include "generator/state.h"
#include "generator/unix/unix_rerun.h"
#include "generator/unix/unix_same.h"
#include "generator/unix/unix_state.h"
#include "platform/dos/entry.h"
#include "platform/dos/file.h"
#include "platform/dos/process.h"
#include "support/crc32.h"

namespace {

constexpr long LAST_NUMBER = UNIX_LAST_NUMBER;  // Makefile.999, Makefile.old.999
constexpr int TEMP_TRIES = 100;                 // names tried for the temporary file
constexpr std::size_t KEPT_SIZE = 32;           // the longest name the old makefile is kept under
const char NEW_MAKEFILE[] = "Makefile";         // the name where make reads no makefile yet

// The makefile make would read in this directory now, if any, and what it
// is to a rerun.
struct CurrentMakefile {
    const char *name;  // null when there is none
    ExistingMakefile kind;
};

CurrentMakefile current_makefile()
{
    const char *name = gen_unix_makefile_here();
    return {name, name != nullptr ? gen_unix_examine(name) : ExistingMakefile::ABSENT};
}

// Ends the run with the write error, the temporary file removed on the way.
// Ends the run with WRITE ERROR: what happened to the makefile (left as it
// was, or none written) and why. The temporary file goes on the way out.
[[noreturn]] void write_error(const MakeOutput *output, int error)
{
    dos_hold_ending_signals(false);
    char message[GEN_MESSAGE_SIZE];
    gen_compose(message, sizeof message,
                dos_name_exists(output->name) ? "WRITE ERROR on %s: it is left as it was"
                                              : "WRITE ERROR on %s: none was written",
                output->name);
    std::size_t used = std::strlen(message);
    std::snprintf(message + used, sizeof message - used, " (%s).", std::strerror(error));
    gen_fail(message, EXIT_WRITE_ERROR);
}

[[noreturn]] void write_error(const MakeOutput *output) { write_error(output, errno); }

// The first name prefix + n that is free, n from 1 to LAST_NUMBER.
bool first_free(char *out, std::size_t size, const char *prefix)
{
    for (long n = 1; n <= LAST_NUMBER; ++n) {
        std::snprintf(out, size, "%s%ld", prefix, n);
        if (!dos_name_exists(out))
            return true;
    }
    return false;
}

// How the old makefile got its .old name.
enum class Kept {
    LINKED,    // a new name beside it: the makefile stays in place
    REPLACED,  // braxol's own name.old replaced by a link: the makefile stays in place
    MOVED,     // renamed away (no hard links here): for a moment there is no makefile
    FAILED,    // errno says why
};

// Gives the old makefile name the name name.old as well, over an earlier
// name.old only when braxol wrote that one and it is unchanged, else the
// first free name.old.n, so that name itself never stands empty; kept gets
// the name. On a file system without hard links the old makefile is renamed
// instead (keep_old below), the one moment without a makefile there is.
Kept keep_old_linked(const char *name, const char *temp, char (&kept)[KEPT_SIZE])
{
    std::snprintf(kept, sizeof kept, "%s.old", name);
    if (dos_name_exists(kept) && gen_unix_examine(kept) == ExistingMakefile::OURS) {
        char link_name[UNIX_TEMP_NAME_SIZE + 8];
        std::snprintf(link_name, sizeof link_name, "%s.old", temp);
        if (dos_link(name, link_name) == 0) {
            if (dos_rename(link_name, kept) == 0)
                return Kept::REPLACED;
            int error = errno;
            dos_unlink(link_name);
            errno = error;
            return Kept::FAILED;
        }
    } else {
        for (long n = 0; n <= LAST_NUMBER; ++n) {
            if (n > 0 && std::snprintf(kept, sizeof kept, "%s.old.%ld", name, n) >= static_cast<int>(sizeof kept))
                break;
            if (dos_link(name, kept) == 0)
                return Kept::LINKED;
            if (errno != EEXIST)
                break;
        }
    }
    return errno == EPERM || errno == EOPNOTSUPP || errno == ENOTSUP || errno == ENOSYS ? Kept::MOVED : Kept::FAILED;
}

// Moves the old makefile name to name.old, over an earlier name.old only when
// braxol wrote that one and it is unchanged, else to the first free
// name.old.n; kept gets the name. False, with errno set, when it cannot.
bool keep_old(const char *name, char (&kept)[KEPT_SIZE])
{
    std::snprintf(kept, sizeof kept, "%s.old", name);
    if (!dos_name_exists(kept)) {
        if (dos_rename_new(name, kept) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    } else if (gen_unix_examine(kept) == ExistingMakefile::OURS) {
        return dos_rename(name, kept) == 0;
    }
    for (long n = 1; n <= LAST_NUMBER; ++n) {
        if (std::snprintf(kept, sizeof kept, "%s.old.%ld", name, n) >= static_cast<int>(sizeof kept))
            break;
        if (dos_rename_new(name, kept) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// The line of the header that holds the date of the run; the first line
// holds the checksum of every line after it.
constexpr int DATE_LINE = 3;

// Whether the two makefiles are the same but for their checksums (the first
// line) and dates; false when either cannot be read whole.
bool same_but_date(const char *one, const char *other) { return gen_unix_same_files(one, other, 1, DATE_LINE); }

// Why the makefile of that name is left as it is, as a message begins.
const char *reason(ExistingMakefile kind)
{
    switch (kind) {
    case ExistingMakefile::NOT_REGULAR: return "%s is not a plain file and is left alone.";
    case ExistingMakefile::FOREIGN: return "%s is not from braxol --unix and is left alone.";
    case ExistingMakefile::EDITED: return "%s is edited by hand and is left alone.";
    case ExistingMakefile::OTHER_FORMAT: return "%s is in a form this braxol cannot read and is left alone.";
    case ExistingMakefile::UNREADABLE: return "%s cannot be read and is left alone.";
    case ExistingMakefile::ABSENT:
    case ExistingMakefile::OURS: break;
    }
    return "%s was made while braxol ran and is left alone.";
}

// Adds to message where the run's settings and answers came from.
void append_start(const UnixRecall &recall, char *message, std::size_t size)
{
    std::size_t used = std::strlen(message);
    switch (recall.source) {
    case UnixRecordSource::OWN:
    case UnixRecordSource::NUMBERED:
        std::snprintf(message + used, size - used, " Started from the record of %s.", recall.source_name);
        break;
    case UnixRecordSource::EDITED:
        std::snprintf(message + used, size - used, " Started from the record kept in %s.", recall.source_name);
        break;
    case UnixRecordSource::BUILT_IN:
        std::snprintf(message + used, size - used, " Started from the built-in settings.");
        break;
    }
}

// Why the makefile in place is left alone and where the run started from,
// as a message begins.
void compose_left_alone(const CurrentMakefile &here, const UnixRecall &recall, char *message, std::size_t size)
{
    gen_compose(message, size, reason(here.kind), here.name != nullptr ? here.name : NEW_MAKEFILE);
    append_start(recall, message, size);
}

// Renames the temporary file to the first free Makefile.n and says why and
// how make reads it.
void place_numbered(const char *temp, MakeOutput *output, const CurrentMakefile &here, const UnixRecall &recall,
                    char *message, std::size_t size)
{
    char name[OUTPUT_NAME_SIZE];
    long n = 1;
    for (;; ++n) {
        if (n > LAST_NUMBER) {
            errno = EEXIST;
            write_error(output);
        }
        std::snprintf(name, sizeof name, "Makefile.%ld", n);
        if (dos_rename_new(temp, name) == 0)
            break;
        if (errno != EEXIST)
            write_error(output);
    }
    std::strcpy(output->name, name);
    compose_left_alone(here, recall, message, size);
    std::size_t used = std::strlen(message);
    std::snprintf(message + used, size - used, " The MAKE rules are in %s: run make -f %s", name, name);
}

// Puts the temporary file in place of braxol's own makefile name, the old
// one kept as name.old (or .old.n), whose name kept gets; output->name
// becomes name. False, the old one back as it was, when another took the
// name in the moment it stood empty; every other failure ends the run.
bool replace_own(const char *temp, MakeOutput *output, const char *name, char (&kept)[KEPT_SIZE])
{
    Kept how = keep_old_linked(name, temp, kept);
    if (how == Kept::FAILED)
        write_error(output);
    if (how != Kept::MOVED) {
        // The new one replaces the old in one rename: at every moment the
        // name holds the one or the other, whole.
        if (dos_rename(temp, name) != 0) {
            int error = errno;
            if (how == Kept::LINKED)
                dos_unlink(kept);
            write_error(output, error);
        }
    } else if (!keep_old(name, kept)) {
        write_error(output);
    } else if (dos_rename_new(temp, name) != 0) {
        int error = errno;
        dos_rename_new(kept, name);  // the old one back, as it was
        if (error != EEXIST)
            write_error(output);
        return false;
    }
    std::snprintf(output->name, sizeof output->name, "%s", name);
    return true;
}

// The newest Makefile.n of braxol's the run started from, when it is still
// braxol's and unchanged; null otherwise.
const char *numbered_to_replace(const UnixRecall &recall)
{
    if (recall.numbered[0] == '\0' || gen_unix_examine(recall.numbered) != ExistingMakefile::OURS)
        return nullptr;
    return recall.numbered;
}

// Beside a makefile braxol may not write over: replaces the Makefile.n the
// run started from when it still can, else takes the first free Makefile.n.
void place_beside(const char *temp, MakeOutput *output, const CurrentMakefile &here, const UnixRecall &recall,
                  char *message, std::size_t size)
{
    const char *numbered = numbered_to_replace(recall);
    if (numbered == nullptr) {
        place_numbered(temp, output, here, recall, message, size);
        return;
    }
    // The run started from the record of the one it replaces, or not.
    bool from_it = recall.source == UnixRecordSource::NUMBERED && std::strcmp(recall.source_name, numbered) == 0;
    const char *what = "is updated";
    if (same_but_date(temp, numbered)) {
        dos_unlink(temp);
        std::snprintf(output->name, sizeof output->name, "%s", numbered);
        what = "needs no change";
    } else {
        char kept[KEPT_SIZE];
        if (!replace_own(temp, output, numbered, kept)) {
            place_numbered(temp, output, current_makefile(), recall, message, size);
            return;
        }
    }
    gen_compose(message, size, reason(here.kind), here.name);
    if (!from_it)
        append_start(recall, message, size);
    std::size_t used = std::strlen(message);
    std::snprintf(message + used, size - used,
                  from_it ? " Started from the record of %s, which %s: run make -f %s" : " %s %s: run make -f %s",
                  numbered, what, numbered);
}

}  // namespace

void gen_unix_open_output(UnixState *state, MakeOutput *output)
{
    CurrentMakefile here = current_makefile();
    const char *numbered = nullptr;
    if (here.kind == ExistingMakefile::ABSENT)
        std::strcpy(output->name, NEW_MAKEFILE);
    else if (here.kind == ExistingMakefile::OURS)
        std::snprintf(output->name, sizeof output->name, "%s", here.name);
    else if ((numbered = numbered_to_replace(state->recall)) != nullptr)
        std::snprintf(output->name, sizeof output->name, "%s", numbered);
    else if (!first_free(output->name, sizeof output->name, "Makefile."))
        gen_abort("OPEN ERROR\n");

    // The file and its removal on the way out come together: an ending
    // signal waits until both are there.
    dos_hold_ending_signals(true);
    int handle = -1;
    for (int n = 1; n <= TEMP_TRIES && handle < 0; ++n) {
        std::snprintf(state->temp, sizeof state->temp, ".braxol-%ld-%d.tmp", dos_process_id(), n);
        handle = dos_create_new(state->temp);
        if (handle < 0 && errno != EEXIST)
            break;
    }
    // The DOS services keep a copy of the name of their own, which is what
    // the way out of a signal handler removes; state->temp serves the rename.
    if (handle >= 0)
        dos_remove_on_exit(state->temp);
    else
        state->temp[0] = '\0';
    int error = errno;
    dos_hold_ending_signals(false);
    if (handle < 0) {
        char text[GEN_MESSAGE_SIZE];
        std::snprintf(text, sizeof text, "OPEN ERROR: no file can be made in this directory (%s)",
                      std::strerror(error));
        gen_abort(text);
    }
    // The new makefile keeps the permission bits of the one it replaces (a
    // read-only one stays read-only), as an editor's save does.
    long mode = here.kind == ExistingMakefile::OURS ? dos_mode_of(here.name)
                : numbered != nullptr               ? dos_mode_of(numbered)
                                                    : -1;
    if (mode >= 0)
        dos_set_mode(handle, static_cast<unsigned>(mode));
    output->file = handle;
}

void gen_unix_close_output(MakeOutput *output)
{
    if (output->file >= 0 && !output->failed) {
        std::uint32_t crc = 0;
        char block[16384];
        long n = -1;
        if (dos_seek(output->file, static_cast<long>(UNIX_FIRST_LINE_LENGTH)) == 0)
            while ((n = dos_read(output->file, block, sizeof block)) > 0)
                crc = crc32_update(crc, block, static_cast<std::size_t>(n));
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc));
        if (n < 0 || dos_seek(output->file, static_cast<long>(UNIX_CHECKSUM_AT)) != 0 ||
            dos_write(output->file, hex, 8) != 8 || dos_sync(output->file) != 0) {
            output->error = errno;
            output->failed = true;
        }
    }
    gen_close_output(output);
    // The makefile in place stays as it was; this says so, and why.
    if (output->failed)
        write_error(output, output->error);
}

void gen_unix_place_output(UnixState *state, MakeOutput *output, char *message, std::size_t size)
{
    const char *temp = state->temp;
    // From here until the new makefile has its name, the directory holds
    // either the old one or both: an ending signal waits.
    dos_hold_ending_signals(true);
    CurrentMakefile here = current_makefile();
    if (here.kind == ExistingMakefile::OURS && same_but_date(temp, here.name)) {
        // The makefile in place says the same: it stays, date and all.
        dos_unlink(temp);
        std::snprintf(output->name, sizeof output->name, "%s", here.name);
        gen_compose(message, size, "No change to %s.", here.name);
    } else if (here.kind == ExistingMakefile::OURS) {
        char kept[KEPT_SIZE];
        if (replace_own(temp, output, here.name, kept)) {
            gen_compose(message, size, "The MAKE rules in %s have been updated; the old ones are in ", here.name);
            std::size_t used = std::strlen(message);
            std::snprintf(message + used, size - used, "%s.", kept);
        } else {
            place_numbered(temp, output, current_makefile(), state->recall, message, size);
        }
    } else if (here.kind == ExistingMakefile::ABSENT) {
        if (dos_rename_new(temp, NEW_MAKEFILE) == 0) {
            std::strcpy(output->name, NEW_MAKEFILE);
            gen_output_in_place(output, message, size);
        } else if (errno == EEXIST) {
            place_numbered(temp, output, current_makefile(), state->recall, message, size);
        } else {
            write_error(output);
        }
    } else {
        place_beside(temp, output, here, state->recall, message, size);
    }
    dos_remove_on_exit(nullptr);
    state->temp[0] = '\0';
    dos_sync_directory();  // the new name on the disk too; the file is there whatever this gives
    dos_hold_ending_signals(false);
    // The scan's and the check's notes, each on a line of its own.
    std::size_t used = std::strlen(message);
    if (state->notes[0] != '\0' && used + 1 < size) {
        std::snprintf(message + used, size - used, "\n%s", state->notes);
        used = std::strlen(message);
        if (used > 0 && message[used - 1] == '\n')
            message[used - 1] = '\0';
    }
}
