// Defines one empty function that does nothing when called.
void unused() {}
