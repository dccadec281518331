#pragma once

#include <cstddef>

namespace hlvn::gui
{

/** Data a product embeds and hands to the library (its typeface, its SVG
    artwork): the library draws with it but includes none of its own. The
    data must outlive what is made from it. */
struct EmbeddedData
{
    const void* data = nullptr;
    std::size_t size = 0;
};

} // namespace hlvn::gui
