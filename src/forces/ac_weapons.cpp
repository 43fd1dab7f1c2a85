// Stand-ins for the aircraft's weapon release, countermeasures and the continuous-enemy pool:
// they arrive with the missiles, bombs and gun rounds they launch, and do nothing until then.
#include "forces/ac_internal.h"

void ac_release_weapons() {}
void ac_countermeasures() {}
void ac_pool_step() {}
void ac_spawn_hostile() {}
