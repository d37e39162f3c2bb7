// Consists of one function that takes nothing and does nothing.
void unused() {}
