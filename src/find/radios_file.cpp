// Filled in by the branch that builds it.
#include "radios_file.h"
