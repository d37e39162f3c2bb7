// Holds just an empty function, which returns at once.
void unused() {}
