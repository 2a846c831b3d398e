#pragma once
// Switches of the stand-in's SQL functions that tests use to compare a fast
// path with the general one on the same values.
namespace kx::db::sim {

// TO_CHAR and TO_DATE by a model of fixed digit elements (YYYY, MM, DD,
// HH24, MI, SS and separators) go through a byte-level reader unless this
// is off; both give the same results and errors.
void simSetQuickDateModels(bool on);

// DECODE, GREATEST, LEAST, NVL and || on texts and whole numbers compare and
// hand back their arguments by byte-level paths unless this is off; both
// give the same results.
void simSetQuickArguments(bool on);

}  // namespace kx::db::sim
