#pragma once

namespace vorlane::editorSize
{
    /** The canvas in logical pixels; the window scales it uniformly. */
    inline constexpr int width = 700;
    inline constexpr int height = 400;

    /** The window keeps the canvas's 7:4 proportion while it is resized. */
    inline constexpr double aspectRatio = (double) width / (double) height;

    /** Narrower than this, no window is usable (also a stored size below it is not). */
    inline constexpr int minimumWidth = 87;
} // namespace vorlane::editorSize
