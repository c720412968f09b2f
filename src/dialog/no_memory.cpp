// The procedure the dialogs call when they cannot be built.
#include "dialog/no_memory.h"

namespace {

DlgNoMemoryProc no_memory_proc = nullptr;

}  // namespace

DlgNoMemoryProc dlg_set_no_memory_proc(DlgNoMemoryProc proc)
{
    DlgNoMemoryProc old = no_memory_proc;
    no_memory_proc = proc;
    return old;
}

void dlg_no_memory()
{
    if (no_memory_proc)
        no_memory_proc();
}
