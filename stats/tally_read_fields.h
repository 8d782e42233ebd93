// The fields of each object of a summary's JSON, in the order that it writes them.
#pragma once

#include <span>

#include "stats/tally_read_layout.h"

// An object's fields; none for the counts, whose names are numbers of turns, or an array.
std::span<const Field> fields_of(Part part);
