// The program's entry.
#include "frame/startup.h"

int main(int argc, char** argv) { program_main(argc, argv); }
