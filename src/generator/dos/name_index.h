// The inventory's hash index for the include scan's lookups, built when first
// needed and kept while the inventory only loses records.
#pragma once

struct FileNode;

// The record of run_state.inventory with this name, or none: through the
// index, or by a walk where there is none (a small inventory, or no memory).
FileNode *gen_index_find(const char *name);
// Drops a record that is leaving its list from the index.
void gen_index_forget(FileNode *record);
// Notes that a record joined an inventory, so the index must be built anew.
void gen_index_invalidate();
