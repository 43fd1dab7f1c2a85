// The modules the simulation executive runs, handed to it by the top-level run.
#pragma once

// Fills the executive's module table with every module's entry points and hands down what
// setting the world on the terrain asks of the ownship and the aircraft. Done once at start,
// before anything runs the executive; doing it again changes nothing.
void register_modules();
