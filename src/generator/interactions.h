// The two ways a run meets its user: the full screens on the emulated PC,
// and a batch run with no screen and no terminal.
#pragma once
#include "generator/interaction.h"

// The panel, the questions, the message boxes, the pop-ups and the viewer.
extern const GenInteraction gen_screen_interaction;
// Nothing shown and nothing read: the settings as the recall left them, each
// question on its first answer (the remembered one, else the scan's guess),
// every message as one line on standard error. Once the makefile is in
// place, standard output gets one line for each file decided without a
// record's answer ("new NAME: ANSWER") and each file the record answered that
// the run no longer met ("gone NAME"), then the makefile's name.
extern const GenInteraction gen_batch_interaction;
