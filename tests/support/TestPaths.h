#pragma once

namespace kvtest
{

/**
    The folders of this checkout and of its build tree, fixed when the build is
    configured. They live in one generated source file, not in the compile flags of
    every test: flags naming the build folder would make each test's compile differ
    between two checkouts, and the compiler cache would miss them all.
*/
const char* sourceDir();

/** The build tree. */
const char* binaryDir();

/** Where the program and its helper tools are built. */
const char* toolsDir();

/** A real 32-bit x86 shared object made by the toolchain, or nullptr where none
    is built (only 64-bit x86 machines make one). */
const char* elf32Sample();

} // namespace kvtest
