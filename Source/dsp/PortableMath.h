#pragma once

#include <cmath>

namespace vorlane
{

/** Single-precision tanh and sin that give the same bits with every C runtime.
    The float versions differ in the last bit between runtimes (glibc's against
    the Windows one), and the distortion's feedback at high drive amplifies such
    a difference until the two outputs no longer resemble each other. The
    double-precision functions rounded to float agree everywhere. */
inline float portableTanh (float x) noexcept { return static_cast<float> (std::tanh (static_cast<double> (x))); }
inline float portableSin (float x) noexcept  { return static_cast<float> (std::sin (static_cast<double> (x))); }

} // namespace vorlane
