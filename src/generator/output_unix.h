// The name of the makefile for make on Unix.
#pragma once

// Creates Makefile when none of the names make reads by itself (Makefile,
// makefile, GNUmakefile) is taken, else the first free Makefile.1,
// Makefile.2, ...; aborts when none can be made.
void gen_unix_open_output();
