// The crystal list reader (to be written).
