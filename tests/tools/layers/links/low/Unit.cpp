// Defines a single function with an empty body, without effect.
void unused() {}
