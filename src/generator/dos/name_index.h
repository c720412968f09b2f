// The inventory's hash index for the include scan's lookups, built when first
// needed and kept while the inventory only loses records.
#pragma once

struct FileNode;

// The record of run_state.inventory with this name, or none: through the
// index, or by a walk where there is none (a small inventory, or no memory).
FileNode *gen_index_find(const char *name);
