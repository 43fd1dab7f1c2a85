// What tools/syntax_check.sh compiles once for every test source of a set of compiler flags:
// the test framework and the standard headers most tests include, which take most of the
// parsing of a test that has them compiled again.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
