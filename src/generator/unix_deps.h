#include "generator/unix/unix_deps.h"  // the closure moved to generator/unix/
