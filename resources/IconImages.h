// The icon images compiled into the program (generated from
// resources/icons/png at build time).
#pragma once

#include <cstddef>

namespace vorn {

struct EmbeddedPng {
    const char* name;  // the file name without ".png", e.g. "vorn-32"
    const unsigned char* data;
    std::size_t size;
};

extern const EmbeddedPng kEmbeddedPngs[];
extern const std::size_t kEmbeddedPngCount;

// The image called `name`, or null.
const EmbeddedPng* FindEmbeddedPng(const char* name);

}  // namespace vorn
