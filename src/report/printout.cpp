// The printout layout (to be written).
