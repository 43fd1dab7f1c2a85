// The program's entry.
#include "game/startup.h"

int main(int argc, char** argv) { program_main(argc, argv); }
