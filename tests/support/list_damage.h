// The damage a player's list file can take, as copies of its bytes: one byte changed, lost or
// added anywhere, the file cut short, whole lines run together, doubled or swapped, and pairs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// One damaged copy and what was done to it, for the failure message.
using list_damage_visit = std::function<void(const std::string& damaged, const std::string& what)>;

// Every copy with one byte's worth of damage: at each offset the byte turned into each of the
// other 255 values, the byte deleted, each of the 256 values inserted before it (and after the
// last byte), and the file cut there. Turning each digit into every other digit is among them, so
// a list whose files are numbered closely gets lines that name each other's files.
void for_each_byte_damage(const std::string& bytes, const list_damage_visit& visit);

// Every copy with whole lines damaged: each line end between two lines lost (the next line runs on
// from the one before), each line doubled, and each two lines swapped. Lines are cut as the lists
// read them: at CR, LF or CR LF.
void for_each_line_damage(const std::string& bytes, const list_damage_visit& visit);

// `count` copies, each with two damages drawn from the two kinds above (the second applied to the
// first's result), from a fixed seed so every machine tries the same copies.
void for_each_damage_pair(const std::string& bytes, int count, uint32_t seed, const list_damage_visit& visit);

// The number of copies for_each_byte_damage gives: a test that splits them over its cases needs it.
size_t byte_damage_count(const std::string& bytes);
