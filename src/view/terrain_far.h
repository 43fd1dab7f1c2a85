// The far ground of a terrain cell: its ground drawn from every other sample.
#pragma once

#include "kit3d/kit3d.h"

// A clump of the ground's every other sample, each square of four sub-squares split along its
// diagonal whose ends lie nearer in height and drawn with the material of the ground's triangle
// under its middle; null when the clump is not a cell's ground, a square grid of triangles of
// an odd number of samples a side, at least five. Beyond the range where the ground's textures
// are drawn, a triangle of the ground covers a few pixels across and a fraction of one down: from
// there the far ground shows the same land for a quarter of the triangles. The clump is the
// caller's; it shares the ground's materials.
rw_clump* terrain_far_ground_build(const rw_clump* ground);
