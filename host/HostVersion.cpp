// Returns the constant 1 and reads no state.
int QORHostVersion() { return 1; }
