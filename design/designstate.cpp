/*
 * Defines the one shared current-sheet state; both lists start out null.
 */
#include "design/designstate.h"

DESIGNSTATE design_state;
