// What the dialogs do when memory runs out before a dialog is whole on the
// screen: they show nothing and return, then call the no-memory procedure,
// if one is installed. A program that cannot go on without its dialogs
// installs one that ends the run.
#pragma once

using DlgNoMemoryProc = void (*)();

// Installs proc (null: none) and returns the one it replaces.
DlgNoMemoryProc dlg_set_no_memory_proc(DlgNoMemoryProc proc);
// Called by a dialog that could not be built: runs the procedure, if any.
void dlg_no_memory();
