// The far and middle grounds of a terrain cell: its ground drawn from fewer samples where its
// triangles are small on the screen.
#pragma once

#include "kit3d/kit3d.h"

// The sides of a cell's ground, as bits: east toward plus x, north toward minus z.
constexpr int TERRAIN_SIDE_WEST = 1, TERRAIN_SIDE_SOUTH = 2, TERRAIN_SIDE_EAST = 4, TERRAIN_SIDE_NORTH = 8;
constexpr int TERRAIN_SIDES_ALL = 15;

// A clump of the ground's every other sample, each square of four sub-squares split along its
// diagonal whose ends lie nearer in height and drawn with the material of the ground's triangle
// under its middle; null when the clump is not a cell's ground, a square grid of triangles of
// an odd number of samples a side, at least five. Beyond the range where the ground's textures
// are drawn, a triangle of the ground covers a few pixels across and a fraction of one down: from
// there the far ground shows the same land for a quarter of the triangles. The clump is the
// caller's; it shares the ground's materials.
rw_clump* terrain_far_ground_build(const rw_clump* ground);

// A clump of the ground (or with `middle` its middle ground) with the sides in `straight` drawn
// from every other sample of theirs, as the far ground draws its sides.
//
// The middle ground is for cells past the near range, where the ground's own triangles are many
// for what they show: its squares of four sub-squares are drawn as two triangles of their corner
// samples, like the far ground's. A square where the sea meets the land keeps its own triangles,
// so the coast lies where it does near by; a square beside one of those or on the cell's edge also
// takes the middle sample of that side, so its triangles meet the finer ones and the next cell's
// without a gap. Each triangle is drawn as the ground under its middle, in a variant of that cover
// none of the triangles sharing an edge with it shows, where the ground has one.
//
// Along a straight side the squares of four sub-squares are drawn as the far ground's are, meeting
// the finer ones beside them without a gap. A cell drawn far meets its neighbours with straight
// sides; a finer neighbour takes them, or slivers of what lies behind show between the two
// wherever a side's dropped samples lie below its straight line. With no straight side and
// `middle`, the clump is the middle ground itself. Null as for the far ground.
//
// A cell's flat ground of one polygon whose corners are every sample along its square's sides
// (the open sea's) has no far or middle ground, and meets the ground beside it vertex for vertex;
// with straight sides it keeps every other corner along them, where a far ground beside it has
// its vertices. Not `middle`: null.
rw_clump* terrain_ground_meeting_far_build(const rw_clump* ground, bool middle, int straight);
