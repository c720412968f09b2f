// The makefile's output file: the DOS format's TMPn.$$$ and the Unix format's
// Makefile, both created exclusively, never over a name that is taken.
#pragma once

// Creates the first free TMPn.$$$; aborts when none can be made.
void gen_open_output();
// Creates Makefile when none of the names make reads by itself (Makefile,
// makefile, GNUmakefile) is taken, else the first free Makefile.1,
// Makefile.2, ...; aborts when none can be made.
void gen_unix_open_output();
// Creates name exclusively as the run's output file: 1 when it was made, 0
// when the name is taken in any form, -1 when it cannot be made.
int gen_create_output(const char *name);
