// Filled in by the branch that builds it.
#include "order_sheet.h"
