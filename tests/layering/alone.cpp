// An empty program linked with every object of one base library and nothing above it: building
// it fails when that library calls into a folder above its own.
int main() { return 0; }
