// Until the closure moves here: its header at its old place.
#pragma once
#include "generator/unix_deps.h"  // IWYU pragma: export
