// Filled in by the branch that builds it.
#include "crystal_formula.h"
