#pragma once

// The one entry point of every fuzz target: libFuzzer calls it with each generated input; the
// replay program (FuzzReplayMain.cpp) calls it with each file of a corpus.

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
