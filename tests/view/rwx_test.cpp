// The model script reader: keywords and their effects, error numbers, includes, prototypes and primitives.
#include "formats/pictures.h"
#include "support.h"
#include "view/device3d.h"
#include "view/rwx.h"
#include "view/searchpath.h"
#include "view/teximage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

// Each test runs in its own temporary folder, which is both the working directory and the only
// search-path entry. The kit is closed and reopened around the device hooks, so options and hooks
// set by one test do not carry into the next.
struct Rwx : ::testing::Test {
    temp_dir dir;
    // Held by pointer so that TearDown can restore the former working directory explicitly, after
    // the kit is closed and before the folder itself goes away.
    std::unique_ptr<scoped_chdir> in;
    void SetUp() override {
        in = std::make_unique<scoped_chdir>(dir.path);
        // Closing first means every test gets a freshly opened kit, even when an earlier test or
        // suite left one open.
        rw_kit_close();
        device3d_register_kit_hooks();
        // An assertion in SetUp ends the test at once, so no test body runs against a kit that
        // failed to open.
        ASSERT_TRUE(rw_kit_open());
        // Only the test's folder is searched. Every bare name a script uses resolves there, and
        // names that lead out of it, such as "../inner.rwx", have nothing to match.
        searchpath_set(".", 1);
        // Called here as read() does around each read, so the number a test checks comes from its
        // own script and not from the fixture's start-up.
        rw_error_get();
    }
    void TearDown() override {
        rw_kit_close();
        in.reset();
    }
    // Reads a script; error receives the kit's error number (exact).
    rw_clump* read(const std::string& text, int* error = nullptr, const std::string& name = "m.rwx") {
        // The script is written afresh under the given name before every read. With the default
        // name m.rwx, a script that includes m.rwx includes itself, and the failure texts name
        // m.rwx.
        write_file(dir.file(name), text);
        rw_error_get();
        // Only the bare name is passed; the reader finds the file through the search path set in
        // SetUp.
        rw_clump* c = rwx_read_file(name.c_str());
        // Taken before the second rw_error_get, so the number reported belongs to this read alone.
        if (error) *error = rw_error_last();
        rw_error_get();
        // Every read leaves the stacks and contexts as it found them.
        EXPECT_EQ(rw_transform_depth(), 0);
        EXPECT_EQ(rw_material_depth(), 0);
        // Outside a read exactly one parse context exists. The cycle test shows one more per
        // nested script while reading, so a count above 1 here would mean a failed include or
        // prototype was not unwound.
        EXPECT_EQ(rwx_parse_context_count(), 1);
        return c;
    }
};

// The smallest complete clump: three vertices, numbered from 1, and one triangle over them. It
// serves as an included part and as a model's first clump.
const char* const TRIANGLE = "clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3\nclumpend\n";

// Each malformed script must yield no clump and exactly its listed kit error number. Cases cover
// missing values, unknown words, bad nesting, bad sizes and non-finite numbers.
TEST_F(Rwx, MalformedScriptsEndInTheirErrorNumbers) {
    struct bad_case {
        const char* script;
        int error;
    };
    const bad_case cases[] = {
        {"# only a comment\n\n", 5},
        {"clumpbegin\nvertex 0 0\nclumpend\n", 5},
        {"clumpbegin\nvertex 0 0 0 weight 2\nclumpend\n", 4},
        {"clumpbegin\nvertex 0 0 0 uv 1\nclumpend\n", 5},
        {"frobnicate\n", 4},
        {"averyveryverylongkeywordthatgoeson\n", 4},
        {"vertex 0 0 0\n", 39},
        {"clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\npolygon 3 1 2\nclumpend\n", 5},
        {"clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 4\nclumpend\n", 25},
        {"clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3 colour 4\nclumpend\n", 4},
        {"clumpbegin\ntexture wood something\nclumpend\n", 4},
        {"clumpbegin\ntexture wood mask\nclumpend\n", 5},
        {"clumpbegin\ntexture nosuchtexture\nclumpend\n", 43},
        {"clumpbegin\nhints null editable\nclumpend\n", 54},
        {"clumpbegin\nhints\nclumpend\n", 59},
        {"clumpbegin\nhints container shiny\nclumpend\n", 54},
        {"clumpbegin\ntexturemode lit glossy\nclumpend\n", 58},
        {"clumpbegin\ntexturemodes\nclumpend\n", 60},
        {"clumpbegin\nmaterialmode single\nclumpend\n", 73},
        {"clumpbegin\naddmaterialmode\nclumpend\n", 74},
        {"clumpbegin\nlightsampling notlit\nclumpend\n", 30},
        {"clumpbegin\ngeometrysampling dots\nclumpend\n", 28},
        {"clumpbegin\naxisalignment sideways\nclumpend\n", 55},
        {"clumpbegin\ntrace maybe\nclumpend\n", 53},
        {"clumpbegin\ntexturedithering sometimes\nclumpend\n", 68},
        {"clumpbegin\ntexturegammacorrection auto\nclumpend\n", 69},
        {"clumpbegin\nsurface 0.5 0.5\nclumpend\n", 5},
        {"clumpbegin\nrotate 0 0 0 45\nclumpend\n", 32},
        {"clumpbegin\nrotatejoint 0 0 0 45\nclumpend\n", 32},
        {"clumpbegin\ntransform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0\nclumpend\n", 5},
        {"modelbegin\nmodelbegin\n", 33},
        {"clumpbegin\nmodelbegin\n", 33},
        {"modelend\n", 34},
        {"clumpend\n", 34},
        {"protoend\n", 37},
        {"modelbegin\nprotoend\nmodelend\n", 34},
        {"modelbegin\nclumpbegin\nmodelend\n", 35},
        {"modelbegin\nprotobegin p\nclumpend\n", 35},
        {"modelbegin\nclumpbegin\nprotobegin p\n", 36},
        {"protobegin p\n", 37},
        {"modelbegin\nclumpbegin\nprotoinstance nothing\nclumpend\nmodelend\n", 31},
        {"modelbegin\nprotobegin p\nclumpbegin\nprotoinstance p\n", 38},
        {"modelbegin\nmodelend\n", 40},
        {"clumpbegin\ninclude missing.rwx\nclumpend\n", 13},
        {"clumpbegin\ncylinder 1 1 -1 8\nclumpend\n", 11},
        {"clumpbegin\ncylinder 1 1 1 2\nclumpend\n", 11},
        {"clumpbegin\ncone 1 0 8\nclumpend\n", 11},
        {"clumpbegin\nsphere 1 -1\nclumpend\n", 11},
        {"clumpbegin\nhemisphere 1 0\nclumpend\n", 11},
        {"clumpbegin\nsphere 1\nclumpend\n", 5},
        {"block 1 1 1\n", 39},
        {"clumpbegin\nvertex 0 0 0\n", 5},
        {"clumpbegin\ncolor 1 x 1\nclumpend\n", 5},
        {"clumpbegin\ntag #3\nclumpend\n", 5},
        {"clumpbegin\nvertex nan 0 0\nclumpend\n", 5},
        {"clumpbegin\nvertex 0 1e39 0\nclumpend\n", 5},
        {"clumpbegin\nvertex 0 0 0 uv inf 0\nclumpend\n", 5},
        {"clumpbegin\nscale 1 -inf 1\nclumpend\n", 5},
        {"clumpbegin\nsurface nan 0.5 0\nclumpend\n", 5},
        {"clumpbegin\nopacity NAN\nclumpend\n", 5},
    };
    for (const auto& c : cases) {
        int error = -1;
        // Going through read() also checks, for every failure, that the transform and material
        // stacks and the parse contexts were unwound.
        rw_clump* clump = read(c.script, &error);
        EXPECT_EQ(clump, nullptr) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
        // Called on every result, null included, as the other tests do.
        rw_clump_destroy(clump);
    }
}

TEST_F(Rwx, AZeroSizedBlockFailsWithoutANumber) {
    int error = -1;
    EXPECT_EQ(read("clumpbegin\nblock 1 0 1\nclumpend\n", &error), nullptr);
    // Zero here means the failed read recorded no number at all, unlike the primitives whose bad
    // sizes give 11.
    EXPECT_EQ(error, 0);
}

TEST_F(Rwx, BadPolygonSizesCostTheLineOnly) {
    int error = -1;
    rw_clump* c = read("clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\npolygon 2 1 2\npolygon 257\n"
                       "triangle 1 2 3 tag 70000\nclumpend\n",
                       &error);
    ASSERT_NE(c, nullptr);
    // Both a clump and an error number come back: bad polygon lines are skipped and the read goes
    // on, yet the number of a skipped line is still left behind.
    EXPECT_EQ(error, 41);
    // Only the triangle survives; the two polygon lines with bad counts add nothing.
    EXPECT_EQ(rw_clump_polygon_count(c), 1);
    EXPECT_EQ(rw_clump_polygon(c, 0)->tag, 4464);   // 70000 cut to 16 bits
    rw_clump_destroy(c);
    // A count of 300 with no vertex numbers after it gives 42 instead, and the clump is still
    // returned.
    c = read("clumpbegin\npolygon 300 1 2\nclumpend\n", &error);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(error, 42);
    rw_clump_destroy(c);
}

// One script runs through quoting, capitals, comment lines, values carried to a later line,
// transforms and trailing words. Reading stops at the outermost clumpend, so the last line is
// never parsed.
TEST_F(Rwx, KeywordsShapeTheClump) {
    rw_clump* c = read(
        "# a comment line\n"
        "\"ClumpBegin\"  # a keyword in quotes and capitals\n"
        "  tag 77\n"
        "  hints container hs\n"
        "  addhint editable\n"
        "  removehint container\n"
        "  axisalignment zorienty\n"
        "  color 1 0 0\n"
        "  surface\n  # the values may follow on a later line\n  0.4 0.3 0\n"
        "  opacity 0.5\n"
        "  lightsampling vertex\n"
        "  geometrysampling wireframe\n"
        "  materialmode double\n"
        "  texturemode lit filter\n"
        "  translate 10 0 0\n"
        "  scale 2 2 2\n"
        "  vertex 1 0 0 normal 0 0 5 uv 0.25 0.75 # trailing words are ignored\n"
        "  vertex 0 1 0\n"
        "  vertex 0 0 1\n"
        "  #x is a comment too\n"
        "  triangle 1 2 3\n"
        "  surface Intrinsic\n"
        "  color 0 1 0\n"
        "  quad 1 2 3 1\n"
        "clumpend\n"
        "this line is never read\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(rw_clump_tag(c), 77);
    // hints sets container and hs, addhint adds editable, removehint drops container: hs |
    // editable is what remains.
    EXPECT_EQ(rw_clump_hints(c), RW_HINT_HS | RW_HINT_EDITABLE);
    EXPECT_EQ(rw_clump_alignment(c), RW_ALIGN_ZORIENTY);
    ASSERT_EQ(rw_clump_vertex_count(c), 3);
    // Vertex numbers start at 1, as in the script's triangle. Vertex 1 is the one written as 1 0 0
    // with a normal and uv, so x = 1 · 2 + 10 = 12.
    const rw_vertex* v = rw_clump_vertex(c, 1);
    EXPECT_FLOAT_EQ(v->position.x, 12.0f);   // scaled first, then moved
    EXPECT_FLOAT_EQ(v->u, 0.25f);
    EXPECT_FLOAT_EQ(v->v, 0.75f);
    EXPECT_EQ(v->flags & RW_VERTEX_NORMAL, RW_VERTEX_NORMAL);   // lit by the normal given
    EXPECT_EQ(v->flags & RW_VERTEX_SCRIPT, 0);   // finished
    ASSERT_EQ(rw_clump_polygon_count(c), 2);
    // The material is the state in force when the triangle was read: red, the surface values,
    // opacity 0.5 and the modes set before it.
    const rw_material* m = rw_clump_polygon(c, 0)->material;
    EXPECT_FLOAT_EQ(m->red, 1.0f);
    EXPECT_FLOAT_EQ(m->ambient, 0.4f);
    EXPECT_FLOAT_EQ(m->diffuse, 0.3f);
    EXPECT_FLOAT_EQ(m->opacity, 0.5f);
    EXPECT_EQ(m->lighting, RW_VERTEX);
    EXPECT_EQ(m->geometry, RW_WIREFRAME);
    // materialmode replaces the modes with double alone.
    EXPECT_EQ(m->modes, RW_MATERIAL_DOUBLE);
    EXPECT_EQ(m->texture_modes, RW_TEXTURE_LIT | RW_TEXTURE_FILTER);
    // A colour change after a polygon leaves that polygon its colour.
    EXPECT_FLOAT_EQ(rw_clump_polygon(c, 1)->material->green, 1.0f);
    EXPECT_FLOAT_EQ(rw_clump_polygon(c, 1)->material->red, 0.0f);
    rw_clump_destroy(c);
}

TEST_F(Rwx, PairedNamesAndTheRemainingKeywordsDoWhatTheySay) {
    rw_option_set(RW_OPTION_TRACE, 1);
    rw_option_set(RW_OPTION_GAMMA, 1);
    // The option words inside modelbegin change trace, gamma and dithering only until modelend.
    // The flag keywords work on one running set: double is set, removed and added again, and
    // texturemodes null clears the texture modes before foreshorten and filter are added and
    // filter removed.
    rw_clump* c = read(
        "modelbegin\n"
        "trace on\n"
        "texturegammacorrection on\n"
        "texturedithering auto\n"
        "clumpbegin\n"
        "  ambient 0.25\n  diffuse 0.5\n  specular 0.125\n"
        "  materialmodes double\n  removematerialmode double\n  addmaterialmode double\n"
        "  texturemodes null\n  addtexturemode foreshorten filter\n  removetexturemode filter\n"
        "  transform 2 0 0 0  0 2 0 0  0 0 2 0  1 1 1 1\n"
        "  vertexext 1 0 0 uv 0.5 0.5\n"
        "  identity\n"
        "  vertexext 0 1 0\n  vertex 0 0 1\n  vertex 1 1 1\n"
        "  triangleext 1 2 3 tag 9\n"
        "  quadext 1 2 4 3\n"
        "  polygonext 4 1 2 4 3 tag -2\n"
        "  textureext NULL\n"
        "  transformjoint 1 0 0 0  0 1 0 0  0 0 1 0  0 7 0 1\n"
        "  jointtransformbegin\n  identityjoint\n"
        "  clumpbegin\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n  triangle 1 2 3\n  clumpend\n"
        "  jointtransformend\n"
        "  clumpbegin\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n  triangle 1 2 3\n  clumpend\n"
        "clumpend\n"
        "modelend\n");
    ASSERT_NE(c, nullptr);
    // The options set inside the model are back to their former values after modelend.
    EXPECT_EQ(rw_option_get(RW_OPTION_TRACE), 1);
    EXPECT_EQ(rw_option_get(RW_OPTION_GAMMA), 1);
    EXPECT_EQ(rw_option_get(RW_OPTION_DITHERING), 2);
    ASSERT_EQ(rw_clump_polygon_count(c), 3);
    // The first polygon's tag is 9. The quad keeps four corners, and the negative tag -2 on
    // polygonext is stored as written.
    EXPECT_EQ(rw_clump_polygon(c, 0)->tag, 9);
    EXPECT_EQ(rw_clump_polygon(c, 1)->count, 4);
    EXPECT_EQ(rw_clump_polygon(c, 2)->tag, -2);
    const rw_material* m = rw_clump_polygon(c, 0)->material;
    EXPECT_FLOAT_EQ(m->ambient, 0.25f);
    EXPECT_FLOAT_EQ(m->diffuse, 0.5f);
    EXPECT_FLOAT_EQ(m->specular, 0.125f);
    EXPECT_EQ(m->modes, RW_MATERIAL_DOUBLE);
    // The texture modes come out as foreshorten alone: filter was added, then removed again.
    EXPECT_EQ(m->texture_modes, RW_TEXTURE_FORESHORTEN);
    // textureext NULL leaves the material without a texture.
    EXPECT_EQ(m->texture, nullptr);
    // The 16 values replace the transform row by row: the fourth row moves the point.
    EXPECT_FLOAT_EQ(rw_clump_vertex(c, 1)->position.x, 3.0f);
    // Vertex 1 was written as 1 0 0 under a scale of 2 with translation 1 1 1, so x = 2 · 1 + 1 =
    // 3 and y = 2 · 0 + 1 = 1.
    EXPECT_FLOAT_EQ(rw_clump_vertex(c, 1)->position.y, 1.0f);
    EXPECT_FLOAT_EQ(rw_clump_vertex(c, 2)->position.y, 1.0f);   // identity again
    // One child comes from the clump inside the joint block and one from the clump after it; the
    // parent's own polygons stay on the parent.
    ASSERT_EQ(rw_clump_child_count(c), 2);
    rw_clump* first = rw_clump_first_child(c);
    rw_clump* second = rw_clump_next_sibling(first);
    EXPECT_FLOAT_EQ(rw_clump_joint_matrix(first)->m[3][1], 0.0f);    // identityjoint on the pushed level
    EXPECT_FLOAT_EQ(rw_clump_joint_matrix(second)->m[3][1], 7.0f);   // popped back to the one set before
    EXPECT_EQ(rw_clump_matrix(first)->m[3][1], 0.0f);                // joints move no vertex
    rw_clump_destroy(c);
}

// A BMP of w by h pixels (bits 8 with a grey palette, or 24), pixel (x, y) = grey level.
template <typename F>
std::string grey_bmp(int w, int h, int bits, F level) {
    // At 8 bits the level is the palette index into a grey ramp. At 24 bits the same level goes
    // into all three channels.
    if (bits == 8) return bmp8_bytes(w, h, pixels_of<uint8_t>(w, h, level), grey_palette());
    return bmp24_bytes(w, h, pixels_of<rgb8>(w, h, [&](int x, int y) {
        // The level is narrowed to 8 bits, so callers keep it in 0 to 255.
        const auto v = static_cast<uint8_t>(level(x, y));
        return rgb8{v, v, v};
    }));
}

TEST_F(Rwx, MasksMakeTheirBlackTexelsTransparent) {
    // The images are made at the kit's own texture size, so the texels line up with the mask's
    // columns one to one.
    const int s = rw_texture_size();
    for (int bits : {8, 24}) {
        SCOPED_TRACE(bits);
        // The kit is reopened and the search path set again for each depth, so the 24-bit pass
        // starts over instead of following the 8-bit one.
        rw_kit_close();
        ASSERT_TRUE(rw_kit_open());
        searchpath_set(".", 1);
        // The texture is a uniform grey of 200. Only the mask can make a texel 0.
        write_file(dir.file("tex.bmp"), grey_bmp(s, s, 24, [](int, int) { return 200; }));
        // The mask is black in the left half of every row and white in the right half.
        write_file(dir.file("msk.bmp"), grey_bmp(s, s, bits, [s](int x, int) { return x < s / 2 ? 0 : 255; }));
        int error = -1;
        rw_clump* c = read("clumpbegin\ntexture tex mask msk\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                           "triangle 1 2 3\nclumpend\n",
                           &error);
        ASSERT_NE(c, nullptr) << error;
        const rw_texture* t = rw_clump_polygon(c, 0)->material->texture;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->masked, 1);
        // Row 5 stands for any row, since the mask only varies by column. A texel is 0 exactly
        // where the mask is black.
        for (int x = 0; x < s; ++x) EXPECT_EQ(t->pixels[5 * s + x] == 0, x < s / 2) << x;
        rw_clump_destroy(c);
    }
    // A mask that cannot be found fails the keyword before the texture is read.
    int error = -1;
    EXPECT_EQ(read("clumpbegin\ntexture tex mask nothing\nclumpend\n", &error), nullptr);
    // The missing mask gives the same number as a missing texture.
    EXPECT_EQ(error, 43);
}

// With two outermost clumps in one model, the reader returns the one read last, the quad with 4
// vertices. The unfinished clumpbegin after modelend does not make the read fail.
TEST_F(Rwx, TwoOutermostClumpsInAModelReturnTheLast) {
    rw_clump* c = read(std::string("modelbegin\n") + TRIANGLE +
                       "clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 1 1 0\nquad 1 2 4 3\nclumpend\n"
                       "modelend\nclumpbegin\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(rw_clump_vertex_count(c), 4);
    rw_clump_destroy(c);
}

// The translate before jointtransformbegin places the child, and the rotatejoint inside the block
// fills its joint matrix instead.
TEST_F(Rwx, NestedClumpsBecomeChildrenPlacedByTheTransform) {
    rw_clump* c = read(
        "modelbegin\nclumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3\n"
        "translate 0 5 0\njointtransformbegin\nrotatejoint 0 1 0 30\n"
        "clumpbegin\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\ntriangle 1 2 3\nclumpend\n"
        "jointtransformend\nclumpend\nmodelend\n");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(rw_clump_child_count(c), 1);
    rw_clump* child = rw_clump_first_child(c);
    // Translate 0 5 0 puts 5 in the y entry of the matrix's fourth row.
    EXPECT_FLOAT_EQ(rw_clump_matrix(child)->m[3][1], 5.0f);
    // A 30 degree turn about y puts cos 30° ≈ 0.866 in the first diagonal entry.
    EXPECT_NEAR(rw_clump_joint_matrix(child)->m[0][0], std::cos(30.0 * M_PI / 180), 1e-6);
    EXPECT_EQ(rw_clump_vertex_count(child), 3);
    rw_clump_destroy(c);
}

TEST_F(Rwx, PrototypesAreCopiedAndPlaced) {
    rw_clump* c = read(
        "modelbegin\nprotobegin wheel\ncolor 0 0 1\nblock 1 1 1\nprotoend\n"
        "clumpbegin\ncolor 1 0 0\nprotoinstance wheel\ntranslate 4 0 0\nprotoinstancegeometry wheel\n"
        "protoinstance Wheel\nclumpend\nmodelend\n");
    EXPECT_EQ(c, nullptr);   // names are compared exactly: Wheel is not wheel
    c = read(
        "modelbegin\nprotobegin wheel\ncolor 0 0 1\nblock 1 1 1\nprotoend\n"
        "clumpbegin\ncolor 1 0 0\nprotoinstance wheel\ntranslate 4 0 0\nprotoinstancegeometry wheel\n"
        "clumpend\nmodelend\n");
    // Two copies of a block of 8 vertices and 6 faces give 16 and 12.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(rw_clump_vertex_count(c), 16);
    EXPECT_EQ(rw_clump_polygon_count(c), 12);
    EXPECT_FLOAT_EQ(rw_clump_polygon(c, 0)->material->blue, 1.0f);   // the prototype's own colour
    EXPECT_FLOAT_EQ(rw_clump_polygon(c, 6)->material->red, 1.0f);    // the geometry form takes the current one
    // Vertex 9 is the first vertex of the second copy. It lies at x = -0.5 in the prototype and is
    // moved 4 by the translate, which came after the first copy: -0.5 + 4 = 3.5.
    EXPECT_FLOAT_EQ(rw_clump_vertex(c, 9)->position.x, 3.5f);
    rw_clump_destroy(c);
}

TEST_F(Rwx, IncludesAddTheirClumpAndKeepTheOptions) {
    // The included part sets options of its own before its triangle. It is included twice, plainly
    // and as geometry, giving 3 + 3 = 6 vertices.
    write_file(dir.file("part.rwx"), std::string("texturedithering off\ntrace on\n") + TRIANGLE);
    rw_option_set(RW_OPTION_DITHERING, 1);
    // The quoted name is accepted like a bare one, and the translate before the includes moves the
    // included vertices along z.
    rw_clump* c = read("clumpbegin\ntranslate 0 0 7\ninclude \"part.rwx\"\nincludegeometry part.rwx\nclumpend\n");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(rw_clump_vertex_count(c), 6);
    EXPECT_FLOAT_EQ(rw_clump_vertex(c, 1)->position.z, 7.0f);
    // Dithering set to 1 before the read is still 1 afterwards, although the included file turns
    // it off.
    EXPECT_EQ(rw_option_get(RW_OPTION_DITHERING), 1);
    EXPECT_EQ(rw_option_get(RW_OPTION_TRACE), 1);
    rw_clump_destroy(c);
}

TEST_F(Rwx, IncludeCyclesAndLongNamesEndInTheReadersError) {
    int error = -1;
    // A script that includes itself fails with 3.
    EXPECT_EQ(read("clumpbegin\ninclude m.rwx\nclumpend\n", &error), nullptr);
    EXPECT_EQ(error, 3);
    write_file(dir.file("a.rwx"), "clumpbegin\ninclude b.rwx\nclumpend\n");
    write_file(dir.file("b.rwx"), "clumpbegin\ninclude a.rwx\nclumpend\n");
    // So does a longer loop, m → a → b → a.
    EXPECT_EQ(read("clumpbegin\ninclude a.rwx\nclumpend\n", &error), nullptr);
    EXPECT_EQ(error, 3);
    std::string long_name(5000, 'q');
    // A 5000-character name is treated as a file that is not found (13).
    EXPECT_EQ(read("clumpbegin\ninclude " + long_name + "\nclumpend\n", &error), nullptr);
    EXPECT_EQ(error, 13);
    // The same name as a texture and as a mask gives the missing-texture number 43.
    EXPECT_EQ(read("clumpbegin\ntexture " + long_name + " mask " + long_name + "\nclumpend\n", &error), nullptr);
    EXPECT_EQ(error, 43);
    // The same name as a prototype name gives 5.
    EXPECT_EQ(read("modelbegin\nprotobegin " + long_name + "\n", &error), nullptr);
    EXPECT_EQ(error, 5);
}

// A file that includes itself, directly or through another, can only end in error 3: it ends
// there at its first return, not after its geometry is built again at every level the parse
// contexts allow, which would take a few hundred bytes of script seconds and half a gigabyte.
TEST_F(Rwx, AFileIncludingItselfIsRefusedAtOnce) {
    // Static, so the hook lambda can reach it without capturing anything.
    static int deepest = 0;
    write_file(dir.file("t.bmp"), grey_bmp(16, 16, 24, [](int, int) { return 100; }));
    // Every texture keyword reads its file, so the reader's depth shows at each level.
    rw_option_set(RW_OPTION_READ_FLAG, 2);
    // This hook notes the parse-context count at every texture read and then hands the file to the
    // usual image reader, so each script level that reads its texture shows its depth.
    rw_kit_set_hooks({nullptr, nullptr, [](const char* name, int32_t options) {
                          deepest = std::max(deepest, rwx_parse_context_count());
                          return teximage_read_file(name, options);
                      }});
    const struct {
        const char* name;
        int deepest;
    } cases[] = {{"m.rwx", 2}, {"a.rwx", 4}};
    write_file(dir.file("a.rwx"), "clumpbegin\ntexture t\ninclude b.rwx\nclumpend\n");
    write_file(dir.file("b.rwx"), "clumpbegin\ntexture t\ninclude a.rwx\nclumpend\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        deepest = 0;
        int error = -1;
        EXPECT_EQ(read(std::string("clumpbegin\ntexture t\ninclude ") + c.name + "\nclumpend\n", &error), nullptr);
        EXPECT_EQ(error, 3);
        EXPECT_EQ(deepest, c.deepest);
        // After the refused cycle, the contexts are back to the single one.
        EXPECT_EQ(rwx_parse_context_count(), 1);
    }
    // A file included twice side by side is no cycle.
    write_file(dir.file("part.rwx"), TRIANGLE);
    // The same part included twice in a row is no cycle: the first include has finished before the
    // second begins.
    rw_clump* twice = read("clumpbegin\ninclude part.rwx\ninclude part.rwx\nclumpend\n");
    EXPECT_NE(twice, nullptr);
    rw_clump_destroy(twice);
    // Puts the device hooks back in place of the counting hook.
    device3d_register_kit_hooks();
}

TEST_F(Rwx, NamesFromScriptsStayInsideTheSearchPath) {
    int error = -1;
    write_file(dir.file("inner.rwx"), TRIANGLE);
    // inner.rwx exists in the searched folder, yet the name that climbs out of it and back is
    // refused as not found.
    EXPECT_EQ(read("clumpbegin\ninclude ../inner.rwx\nclumpend\n", &error), nullptr);
    EXPECT_EQ(error, 13);
    // An absolute path to that same file is refused too.
    EXPECT_EQ(read("clumpbegin\ninclude \"" + dir.file("inner.rwx") + "\"\nclumpend\n", &error), nullptr);
    EXPECT_EQ(error, 13);
    // Control characters: a name no file of ours has, refused even when such a file exists.
    write_file(dir.file("in\x1b[2Jner.rwx"), TRIANGLE);
    write_file(dir.file("wa\x07ll.bmp"), grey_bmp(rw_texture_size(), rw_texture_size(), 8, [](int, int) { return 9; }));
    EXPECT_EQ(read("clumpbegin\ninclude \"in\x1b[2Jner.rwx\"\nclumpend\n", &error), nullptr);
    EXPECT_EQ(error, 13);
    EXPECT_EQ(read("clumpbegin\ntexture \"wa\x07ll.bmp\"\nclumpend\n", &error), nullptr);
    EXPECT_EQ(error, 43);
    // The refusal is in the search path itself: the name with control characters is not found,
    // while the plain name next to it is.
    EXPECT_EQ(searchpath_find("in\x1b[2Jner.rwx"), nullptr);
    EXPECT_NE(searchpath_find("inner.rwx"), nullptr);
}

TEST_F(Rwx, AFailedReadNamesTheFileAtFaultAndTheScriptThatNamedIt) {
    const int s = rw_texture_size();
    write_file(dir.file("wood.bmp"), grey_bmp(s, s, 8, [](int, int) { return 100; }));
    // A valid 8-bit BMP cut to its first 300 bytes.
    write_file(dir.file("cut.bmp"), grey_bmp(s, s, 8, [](int, int) { return 100; }).substr(0, 300));
    write_file(dir.file("odd.bmp"), "neither picture kind");
    write_file(dir.file("part.rwx"), "clumpbegin\n\ntexture cut\nclumpend\n");
    write_file(dir.file("bad.rwx"), "clumpbegin\nvertex 0 0 0\nwobble\nclumpend\n");
    struct failure_case {
        const char* script;
        const char* text;
    };
    // Each text names the file at fault, then the script and line that named it, then the kit's
    // message; an include adds the including script and line. A missing mask is reported as the
    // texture it names.
    const failure_case cases[] = {
        {"clumpbegin\ntexture cut\nclumpend\n",
         "texture cut (cut.bmp) named by m.rwx line 2: damaged image: cut short, or of a compression that is not read "
         "(kit error 10)"},
        {"clumpbegin\ntexture odd.bmp\nclumpend\n", "texture odd.bmp (odd.bmp) named by m.rwx line 2: not a BMP or Sun raster image"},
        {"clumpbegin\n\n\ntexture gone\nclumpend\n",
         "texture gone named by m.rwx line 4: not found on the search path (kit error 43)"},
        {"clumpbegin\ntexture wood mask gone\nclumpend\n",
         "texture gone named by m.rwx line 2: not found on the search path (kit error 43)"},
        {"clumpbegin\ninclude part.rwx\nclumpend\n",
         "texture cut (cut.bmp) named by part.rwx line 3: damaged image: cut short, or of a compression that is not "
         "read (kit error 10)"},
        {"clumpbegin\ninclude missing.rwx\nclumpend\n",
         "model script missing.rwx included by m.rwx line 2: not found on the search path (kit error 13)"},
        {"clumpbegin\ninclude bad.rwx\nclumpend\n",
         "model script bad.rwx (bad.rwx) line 3 included by m.rwx line 2: unknown keyword (kit error 4)"},
        {"clumpbegin\nvertex 0 0 0\nwobble\nclumpend\n", "model script m.rwx (m.rwx) line 3: unknown keyword (kit error 4)"},
        {"clumpbegin\ntexture wood\nclumpend\n", ""},
    };
    for (const auto& c : cases) {
        rw_clump* clump = read(c.script);
        // An empty text is expected exactly when the read succeeds, as in the last case.
        EXPECT_EQ(clump == nullptr, c.text[0] != '\0') << c.script;
        EXPECT_EQ(rwx_failure_text(), c.text) << c.script;
        rw_clump_destroy(clump);
    }
}

// A script missing, or a folder in its place: the reading says which, the folder as a script
// that cannot be opened, not as one that ends early.
TEST_F(Rwx, AFolderInAScriptsPlaceCannotBeOpened) {
    rw_error_get();
    // A name with no file behind it reports 13, as not found.
    EXPECT_EQ(rwx_read_file("none.rwx"), nullptr);
    EXPECT_EQ(rwx_failure_text(), "model script none.rwx: not found on the search path (kit error 13)");
    // A folder with a script's name is found on the search path but cannot be opened, which gives
    // 14 instead of 13.
    std::filesystem::create_directory(dir.file("folder.rwx"));
    rw_error_get();
    EXPECT_EQ(rwx_read_file("folder.rwx"), nullptr);
    EXPECT_EQ(rwx_failure_text(), "model script folder.rwx (folder.rwx): cannot be opened (kit error 14)");
}

// Each flag table ends with an empty word of value 0. The keyword table holds 64 names, followed
// by an entry with a null handler.
TEST(RwxTables, FlagWordsAndKeywordsInTheirOrder) {
    struct flag_case {
        int table;
        const char* word;
        int32_t value;
    };
    const flag_case flags[] = {
        {RWX_FLAGS_HINTS, "container", 1},       {RWX_FLAGS_HINTS, "hs", 2},
        {RWX_FLAGS_HINTS, "editable", 4},        {RWX_FLAGS_HINTS, "", 0},
        {RWX_FLAGS_TEXTURE_MODES, "lit", 1},     {RWX_FLAGS_TEXTURE_MODES, "foreshorten", 2},
        {RWX_FLAGS_TEXTURE_MODES, "filter", 4},  {RWX_FLAGS_TEXTURE_MODES, "", 0},
        {RWX_FLAGS_MATERIAL_MODES, "double", 8}, {RWX_FLAGS_MATERIAL_MODES, "", 0},
    };
    // One running index per table, so the rows can list the three tables' words in any
    // interleaving.
    int index[3] = {0, 0, 0};
    for (const auto& f : flags) {
        const rwx_flag_word& w = rwx_flag_table[f.table][index[f.table]++];
        EXPECT_STREQ(w.word, f.word);
        EXPECT_EQ(w.value, f.value) << f.word;
    }
    EXPECT_STREQ(rwx_keyword_table[0].name, "modelbegin");
    EXPECT_STREQ(rwx_keyword_table[15].name, "protoinstancegeometry");
    EXPECT_STREQ(rwx_keyword_table[47].name, "texturegammacorrection");
    EXPECT_STREQ(rwx_keyword_table[63].name, "modelend");
    EXPECT_EQ(rwx_keyword_table[64].handler, nullptr);
    // Every keyword is under 25 characters, which is why the 34-character word in the malformed
    // cases is simply unknown (4).
    for (int i = 0; i < RWX_KEYWORD_COUNT; ++i) EXPECT_LT(std::strlen(rwx_keyword_table[i].name), 25u);
}

TEST(RwxTokens, QuotedTokensEscapesAndLineEnds) {
    temp_dir dir;
    // The file holds a quoted token with escaped quote and backslash, a plain word, an
    // unterminated quote, an x, and an empty quoted token.
    write_file(dir.file("t"), "  \"a \\\"b\\\\\" next\n\"open to the end\nx\n\"\"\n");
    FILE* f = std::fopen(dir.file("t").c_str(), "r");
    // A buffer of 8 bytes holds at most 7 characters and the terminator.
    char buf[8];
    EXPECT_EQ(rwx_read_token(f, buf, 8), 1);
    EXPECT_STREQ(buf, "a \"b\\");
    EXPECT_EQ(rwx_read_token(f, buf, 8), 1);
    EXPECT_STREQ(buf, "next");
    // At the end of a line the reader returns 0 and leaves the line feed unread.
    EXPECT_EQ(rwx_read_token(f, buf, 8), 0);   // the line feed stays
    EXPECT_EQ(std::fgetc(f), '\n');
    EXPECT_EQ(rwx_read_token(f, buf, 8), 1);
    // The unterminated quote runs to the line end and is cut to 7 characters; the rest of the line
    // is consumed.
    EXPECT_STREQ(buf, "open to");   // cut to the limit, the rest dropped
    EXPECT_EQ(std::fgetc(f), '\n');
    long n = 0;
    // The failed conversion still consumes the token: the next character is the line feed.
    EXPECT_FALSE(rwx_read_long(f, &n));   // "x" does not convert
    EXPECT_EQ(std::fgetc(f), '\n');
    EXPECT_EQ(rwx_read_token(f, buf, 8), 0);   // an empty quoted token ends the line
    std::fgetc(f);
    // -1 marks the end of the file.
    EXPECT_EQ(rwx_read_token(f, buf, 8), -1);
    std::fclose(f);
    char word[] = "MiXeD-9";
    rwx_lowercase(word);
    // Letters are lowered in place; digits and the hyphen are left as they are.
    EXPECT_STREQ(word, "mixed-9");
}

// Numbers convert as "%f" and "%ld" convert them, whatever their form: the plain decimals the
// scripts write, and signs, exponents, leading points, long digit runs and trailing letters.
TEST(RwxTokens, NumbersConvertAsTheRunTimeConvertsThem) {
    struct float_case {
        const char* token;
        float value;
    };
    // The cases follow the C run-time: 16777217 rounds to the nearest float, 16777216; "0x10"
    // reads as hexadecimal 16; "12abc" stops at the letters; "-0.00" keeps its sign.
    const float_case floats[] = {
        {"151902.5", 151902.5f},  {"0.1", 0.1f},        {"-0.25", -0.25f},    {".5", 0.5f},
        {"5.", 5.0f},             {"-7", -7.0f},        {"+2", 2.0f},         {"1e3", 1000.0f},
        {"2.5E-1", 0.25f},        {"12abc", 12.0f},     {"0x10", 16.0f},      {"3.14159265358979", 3.14159265f},
        {"16777217", 16777216.0f}, {"0.000000000000000001", 1e-18f},          {"123456789012345678901", 1.2345679e20f},
        {"-0.00", -0.0f},
    };
    temp_dir dir;
    std::string text;
    for (const float_case& c : floats) text += std::string(c.token) + "\n";
    // Refused tokens: a lone sign, a lone point, a value beyond float range, nan and inf.
    text += "- . 1e99 nan inf\n";
    write_file(dir.file("f"), text);
    FILE* f = std::fopen(dir.file("f").c_str(), "r");
    for (const float_case& c : floats) {
        float v = 99.0f;
        ASSERT_TRUE(rwx_read_float(f, &v)) << c.token;
        EXPECT_EQ(v, c.value) << c.token;
        // The sign is checked apart from the value, since -0.0 compares equal to 0.0.
        EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.token;
        EXPECT_EQ(std::fgetc(f), '\n');
    }
    for (const char* refused : {"-", ".", "1e99", "nan", "inf"}) {
        float v = 99.0f;
        EXPECT_FALSE(rwx_read_float(f, &v)) << refused;
        // A refused token leaves the target unchanged.
        EXPECT_EQ(v, 99.0f) << refused;
    }
    std::fclose(f);

    struct long_case {
        const char* token;
        long value;
    };
    // Leading zeros stay decimal ("007" is 7), and trailing letters end the number ("34x" is 34).
    const long_case longs[] = {{"289", 289},  {"0", 0}, {"007", 7}, {"-12", -12}, {"+5", 5}, {"34x", 34},
                               {"123456789012345678", 123456789012345678L}, {"9223372036854775807", 9223372036854775807L}};
    text.clear();
    for (const long_case& c : longs) text += std::string(c.token) + " ";
    text += "x -\n";
    write_file(dir.file("l"), text);
    f = std::fopen(dir.file("l").c_str(), "r");
    for (const long_case& c : longs) {
        long v = 99;
        ASSERT_TRUE(rwx_read_long(f, &v)) << c.token;
        EXPECT_EQ(v, c.value) << c.token;
    }
    for (const char* refused : {"x", "-"}) {
        long v = 99;
        EXPECT_FALSE(rwx_read_long(f, &v)) << refused;
    }
    std::fclose(f);
}

TEST(RwxTokens, ScanReadsItsFormatAndRefusesOthers) {
    temp_dir dir;
    write_file(dir.file("t"), "12 3.5 word 7\n");
    FILE* f = std::fopen(dir.file("t").c_str(), "r");
    long a = 0;
    float b = 0;
    char s[100];
    // %d fills a long, %F a float and %s a string; the result counts the values filled.
    EXPECT_EQ(rwx_scan(f, "%d%F%s", &a, &b, s), 3);
    EXPECT_EQ(a, 12);
    EXPECT_FLOAT_EQ(b, 3.5f);
    EXPECT_STREQ(s, "word");
    rw_error_get();
    EXPECT_EQ(rwx_scan(f, "%x", &a), 0);
    // A conversion outside the scanner's own set fills nothing and records 104.
    EXPECT_EQ(rw_error_last(), 104);
    rw_error_get();
    std::fclose(f);
}

// ---- Primitives ----

struct primitive_case {
    const char* line;
    int vertices, polygons;
};

// The mean of a polygon's corners.
rw_vec3 centre_of(const rw_clump* c, const rw_polygon* p) {
    rw_vec3 sum{0, 0, 0};
    for (int32_t i = 0; i < p->count; ++i) {
        const rw_vec3& a = rw_clump_vertex(c, rw_polygon_vertex(c, p, i))->position;
        sum.x += a.x, sum.y += a.y, sum.z += a.z;
    }
    return {sum.x / p->count, sum.y / p->count, sum.z / p->count};
}

// Counts, through data, each polygon whose normal does not point away from the origin at its
// centre. A NaN dot product counts too, since !(d > 0) holds for it. It returns true for every
// polygon.
bool faces_outward(rw_clump* c, rw_polygon* p, void* data) {
    const rw_vec3 centre = centre_of(c, p), normal = rw_polygon_normal(c, p);
    float d = centre.x * normal.x + centre.y * normal.y + centre.z * normal.z;
    if (!(d > 0.0f)) ++*static_cast<int*>(data);
    return true;
}

TEST_F(Rwx, PrimitivesHaveTheirCountsAndFaceOutward) {
    // The sphere counts follow one pattern: for 1, 2 and 3, the faces are 8, 32 and 128, four
    // times more each step, and the vertices 6, 18 and 66 are four to the power of that number
    // plus 2.
    const primitive_case cases[] = {
        {"block 2 2 2", 8, 6},          {"cylinder 2 1 1 3", 6, 3},    {"cylinder 2 -1 -2 5", 10, 5},
        {"cone 2 1 8", 9, 8},           {"disc 5 1 6", 7, 6},          {"hemisphere 1 1", 5, 4},
        {"hemisphere 2 3", 25, 36},     {"sphere 1 1", 6, 8},          {"sphere 1 2", 18, 32},
        {"sphere 3 4", 66, 128},        {"sphere 2 0", 8, 6},
    };
    for (const auto& pc : cases) {
        rw_clump* c = read(std::string("clumpbegin\n") + pc.line + "\nclumpend\n");
        ASSERT_NE(c, nullptr) << pc.line;
        EXPECT_EQ(rw_clump_vertex_count(c), pc.vertices) << pc.line;
        EXPECT_EQ(rw_clump_polygon_count(c), pc.polygons) << pc.line;
        // Centred shapes: every face turns away from the middle. Negative radii mirror the
        // cylinder's ring, so all its faces turn inward.
        if (std::string(pc.line).rfind("disc", 0) != 0 && std::string(pc.line).rfind("cone", 0) != 0) {
            rw_matrix shift;
            rw_matrix_identity(&shift);
            int inward = 0;
            rw_clump_for_all_polygons(c, faces_outward, &inward);
            if (std::string(pc.line).rfind("cylinder", 0) == 0) {
                // Measured from the axis at each face's height.
                inward = 0;
                for (int i = 0; i < rw_clump_polygon_count(c); ++i) {
                    const rw_polygon* p = rw_clump_polygon(c, i);
                    const rw_vec3 centre = centre_of(c, p), normal = rw_polygon_normal(c, p);
                    if (!(centre.x * normal.x + centre.z * normal.z > 0.0f)) ++inward;
                }
            }
            // Only the cylinder written with negative radii has a '-' in its line, and for it
            // every face must count as inward.
            bool mirrored = std::string(pc.line).find('-') != std::string::npos;
            EXPECT_EQ(inward, mirrored ? pc.polygons : 0) << pc.line;
        }
        rw_clump_destroy(c);
    }
}

TEST_F(Rwx, PrimitivesLieWhereTheirDefinitionPutsThem) {
    rw_clump* c = read("clumpbegin\nsphere 2 0\nclumpend\n");
    ASSERT_NE(c, nullptr);
    // All 8 corners lie at x = ±1.
    for (int i = 1; i <= 8; ++i) EXPECT_FLOAT_EQ(std::fabs(rw_clump_vertex(c, i)->position.x), 1.0f);
    rw_clump_destroy(c);
    c = read("clumpbegin\ndisc 5 1 6\nclumpend\n");
    // All 7 disc vertices, the centre included, lie in the plane y = 5.
    for (int i = 1; i <= 7; ++i) EXPECT_FLOAT_EQ(rw_clump_vertex(c, i)->position.y, 5.0f);
    EXPECT_GT(rw_polygon_normal(c, rw_clump_polygon(c, 0)).y, 0.99f);   // the disc faces up
    rw_clump_destroy(c);
    c = read("clumpbegin\nhemisphere 3 1\nclumpend\n");
    // The first hemisphere vertex is the top, at the radius 3 on y. The second lies at -3 on x.
    EXPECT_FLOAT_EQ(rw_clump_vertex(c, 1)->position.y, 3.0f);
    EXPECT_FLOAT_EQ(rw_clump_vertex(c, 2)->position.x, -3.0f);
    rw_clump_destroy(c);
    // A cylinder with negative radii turns about minus y: from minus x on toward minus z.
    c = read("clumpbegin\ncylinder 1 -1 -2 4\nclumpend\n");
    EXPECT_NEAR(rw_clump_vertex(c, 3)->position.z, -1.0f, 1e-6);
    EXPECT_NEAR(rw_clump_vertex(c, 2)->position.x, -2.0f, 1e-6);
    rw_clump_destroy(c);
    // Closed sphere: every edge is used once each way.
    c = read("clumpbegin\nsphere 1 3\nclumpend\n");
    std::map<std::pair<int, int>, int> edges;
    for (int i = 0; i < rw_clump_polygon_count(c); ++i) {
        const rw_polygon* p = rw_clump_polygon(c, i);
        // Each triangle adds its three edges in winding order. A directed edge seen twice would
        // mean two faces wound the same way along it.
        for (int k = 0; k < 3; ++k) edges[{rw_polygon_vertex(c, p, k), rw_polygon_vertex(c, p, (k + 1) % 3)}]++;
    }
    for (const auto& [e, n] : edges) {
        EXPECT_EQ(n, 1);
        // The reverse of each edge must also appear, so no edge is open.
        EXPECT_EQ(edges.count({e.second, e.first}), 1u);
    }
    rw_clump_destroy(c);
}

}  // namespace
