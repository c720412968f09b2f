  /*
   * Varies the blanks around quoted includes, then adds a trailing comment and a non-include
   * directive.
   */
  #  include   "A.H"
#include"b.h"
#include "x1.h" /* c */
#define X 1
