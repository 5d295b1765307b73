// Returns the constant 0 and reads no state.
int QORHostPlaceholder() { return 0; }
