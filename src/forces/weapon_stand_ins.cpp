// Stand-in for the bomb module's list of falling bombs: none falls until the bombs arrive.
#include "forces/weapon_stand_ins.h"

bmb_list_record bmb_list{};
