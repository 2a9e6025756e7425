// Placeholder entry until the SDL back end is built.
int main() { return 0; }
