#pragma once

#include <cstdint>
#include <immintrin.h>

/*  tanh and sine of a float, computed in double precision and rounded to
    float (the distortion's curve and the filter's band-path saturation),
    without waiting for xsimd's double-precision functions on every sample.

    The argument q is a float and only the float nearest xsimd's value is
    kept. So a shorter approximation gives the same float whenever it lies
    clearly away from the middle between two floats: xsimd's value, within
    the tolerance, then lies on the same side and rounds to the same float.
    roundedTanh() and roundedTanhAndSin() take the approximations where roundsAlike()
    says so in every lane (for all but about three floats in a million), and
    xsimd's functions otherwise: near a middle, for |q| beyond largestArgument,
    for infinities and NaN. The results are xsimd's floats exactly.
    tests/core/CpuKernelTests.cpp checks that over the floats in steps, or
    over every float with VORLANE_EVERY_FLOAT=1 (a few minutes).

    The approximations are short Taylor series evaluated in Estrin's scheme,
    so that their terms overlap: with feedback each distortion sample waits
    for the previous one, and these functions were the longest steps in that
    wait (about half as long now as xsimd's). In the AVX2 file each product
    and sum of the series is one fused multiply-add (mulAdd below), which
    halves the arithmetic the core issues for them and shortens the wait.

    This header is included by the AVX2 translation unit with xsimd under a
    name of its own (CpuKernelsAvx2.cpp), so it holds templates on the batch
    type only, always inlined: no copy compiled for AVX2 can be shared with
    code that runs on any CPU. xsimd is the name in scope where it is included. */

namespace vorlane::kernels::math
{

/** Largest |q| the approximations take; beyond it xsimd computes. */
constexpr double largestArgument = 64.0;

/** Below this |q|, xsimd's tanh(q) and sin(q) round to q itself (checked for
    every float), so the functions return q. */
constexpr double smallestArgument = 0.000244140625; // 2^-12

/** How far (relative) the approximations may lie from xsimd's values; over
    every float they lie at most 2.9e-14 (about 2^-45) from them. */
constexpr double tolerance = 1.0 / 1099511627776.0; // 2^-40

namespace detail
{
    template <class B>
    using Bits = xsimd::batch<std::uint64_t, typename B::arch_type>;

    template <class B>
    [[gnu::always_inline]] inline Bits<B> bitsOf (B x) noexcept { return xsimd::bitwise_cast<Bits<B>> (x); }

    template <class B>
    [[gnu::always_inline]] inline B fromBits (Bits<B> x) noexcept { return xsimd::bitwise_cast<B> (x); }

    /** x + 1.5 * 2^52: the nearest integer to x (|x| < 2^51) sits in the low
        bits of the sum, and subtracting the constant again gives it as a
        double. */
    constexpr double roundingShift = 6755399441055744.0;

    /** a * b + c: one fused step where the translation unit is built for FMA
        (the AVX2 one), a product and a sum otherwise. Only the approximations
        use it: they differ from xsimd's values by far less than the tolerance
        either way, and roundsAlike() keeps the result xsimd's float. The
        library's own functions are never fused (-ffp-contract=off), so they
        give the same bits on every path. */
    template <class B>
    [[gnu::always_inline]] inline B mulAdd (B a, B b, B c) noexcept
    {
       #if defined(__FMA__)
        if constexpr (B::size == 2) return _mm_fmadd_pd (a, b, c);
        else                        return _mm256_fmadd_pd (a, b, c);
       #else
        return a * b + c;
       #endif
    }
}

/** Below this |q| in every lane, tanh takes the rational form that xsimd
    itself uses there. */
constexpr double rationalTanhLimit = 0.625;

/** tanh(q) within `tolerance` of xsimd's for |q| <= largestArgument, q itself
    below smallestArgument. Where every lane lies below rationalTanhLimit (most
    audio), q + q z P(z) / Q(z) with z = q^2: P and Q side by side, a much
    shorter wait than the exponential's. Elsewhere (e^2x - 1) / (e^2x + 1) with
    x = |q|, the exponential split as 2^k * e^r, |r| <= ln2 / 2. */
template <class B>
[[gnu::always_inline]] inline B approximateTanh (B q) noexcept
{
    using namespace detail;
    if (xsimd::all (xsimd::abs (q) < B (rationalTanhLimit)))
    {
        const B z = q * q;
        const B p = mulAdd (mulAdd (B (-9.64399179425052238628e-1), z, B (-9.92877231001918586564e1)), z,
                            B (-1.61468768441708447952e3));
        const B d = mulAdd (mulAdd (z + B (1.12811678491632931402e2), z, B (2.23548839060100448583e3)), z,
                            B (4.84406305325125486048e3));
        return xsimd::select (xsimd::abs (q) < B (smallestArgument), q, mulAdd (z * p / d, q, q));
    }

    const B x = xsimd::min (xsimd::abs (q), B (20.0)); // tanh is 1 in double from 19.1 on
    const B twoX = x + x;
    const B shifted = mulAdd (x, B (2.8853900817779268), B (roundingShift)); // 2 / ln 2
    const B k = shifted - B (roundingShift);
    const B r = mulAdd (k, B (-0.69314718055994531), twoX);

    // e^r - 1 = r (1 + r/2! + r^2/3! + ... + r^10/11!)
    const B r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
    const B p01 = mulAdd (r, B (1.0 / 2.0), B (1.0));
    const B p23 = mulAdd (r, B (1.0 / 24.0), B (1.0 / 6.0));
    const B p45 = mulAdd (r, B (1.0 / 720.0), B (1.0 / 120.0));
    const B p67 = mulAdd (r, B (1.0 / 40320.0), B (1.0 / 5040.0));
    const B p89 = mulAdd (r, B (1.0 / 3628800.0), B (1.0 / 362880.0));
    const B q03 = mulAdd (p23, r2, p01);
    const B q47 = mulAdd (p67, r2, p45);
    const B q8a = mulAdd (B (1.0 / 39916800.0), r2, p89);
    const B expm1R = r * mulAdd (q8a, r8, mulAdd (q47, r4, q03));

    // e^2x - 1 = 2^k (e^r - 1) + (2^k - 1), exact in its parts for k = 0.
    const B scale = fromBits<B> ((bitsOf (shifted) + Bits<B> (1023)) << 52);
    const B expm1 = mulAdd (scale, expm1R, scale - B (1.0));
    const B value = (expm1 / (expm1 + B (2.0))) ^ xsimd::bitofsign (q);
    return xsimd::select (xsimd::abs (q) < B (smallestArgument), q, value);
}

/** sin(q) within `tolerance` of xsimd's for |q| <= largestArgument, q itself
    below smallestArgument: q reduced by the nearest multiple n of pi/2 (in two
    parts, the first exact for n < 64), then the sine or cosine series by n's
    quadrant. */
template <class B>
[[gnu::always_inline]] inline B approximateSin (B q) noexcept
{
    using namespace detail;
    const B x = xsimd::abs (q);
    const B shifted = mulAdd (x, B (0.63661977236758134), B (roundingShift)); // 2 / pi
    const B n = shifted - B (roundingShift);
    const B r = mulAdd (n, B (-5.390302858158119e-15), mulAdd (n, B (-1.5707963267948912), x));

    const B z = r * r, z2 = z * z, z4 = z2 * z2;

    // sin r = r + r z (-1/3! + z/5! - ... + z^5/13!)
    const B s01 = mulAdd (z, B (1.0 / 120.0), B (-1.0 / 6.0));
    const B s23 = mulAdd (z, B (1.0 / 362880.0), B (-1.0 / 5040.0));
    const B s45 = mulAdd (z, B (1.0 / 6227020800.0), B (-1.0 / 39916800.0));
    const B sinR = mulAdd (r * z, mulAdd (s45, z4, mulAdd (s23, z2, s01)), r);

    // cos r = 1 - z/2 + z^2 (1/4! - z/6! + ... + z^5/14!)
    const B c01 = mulAdd (z, B (-1.0 / 720.0), B (1.0 / 24.0));
    const B c23 = mulAdd (z, B (-1.0 / 3628800.0), B (1.0 / 40320.0));
    const B c45 = mulAdd (z, B (-1.0 / 87178291200.0), B (1.0 / 479001600.0));
    const B cosR = mulAdd (z2, mulAdd (c45, z4, mulAdd (c23, z2, c01)), mulAdd (z, B (-0.5), B (1.0)));

    // Quadrant n mod 4: sin r, cos r, -sin r, -cos r.
    const auto quadrant = bitsOf (shifted);
    const B useCos = fromBits<B> (Bits<B> (0) - (quadrant & Bits<B> (1)));
    const B negate = fromBits<B> ((quadrant & Bits<B> (2)) << 62);
    const B value = sinR ^ ((sinR ^ cosR) & useCos);
    return xsimd::select (x < B (smallestArgument), q, value ^ negate ^ xsimd::bitofsign (q));
}

/** The lanes where a, the approximation of tanh(q) or sin(q), rounds to the
    float that xsimd's value rounds to. rounded is a rounded to float and
    widened again. a must lie farther than the tolerance from the middle
    between two floats; a tiny q is taken as it is (the functions return it,
    and xsimd's values round to it). */
template <class B>
[[gnu::always_inline]] inline auto roundsAlike (B q, B a, B rounded) noexcept
{
    using namespace detail;
    const B x = xsimd::abs (q);
    const B magnitude = xsimd::abs (a);
    // Half the spacing of floats in a's binade: 2^(e - 24) for a in [2^e, 2^(e+1)).
    const B halfSpacing = fromBits<B> ((bitsOf (magnitude) & Bits<B> (0x7ff0000000000000ull)) - Bits<B> (24ull << 52));
    const auto clearOfMiddle = mulAdd (magnitude, B (tolerance), xsimd::abs (a - rounded)) < halfSpacing;
    return (x <= B (largestArgument)) & ((x < B (smallestArgument)) | clearOfMiddle); // false for NaN
}

namespace detail
{
    /** Rounded to float: two lanes, or four (AVX2), in one SSE register. */
    template <class B>
    [[gnu::always_inline]] inline __m128 narrowed (B x) noexcept
    {
        if constexpr (B::size == 2) return _mm_cvtpd_ps (x);
        else                        return _mm256_cvtpd_ps (x);
    }

    template <class B>
    [[gnu::always_inline]] inline B widened (__m128 x) noexcept
    {
        if constexpr (B::size == 2) return _mm_cvtps_pd (x);
        else                        return _mm256_cvtps_pd (x);
    }
}

/** xsimd's tanh(q) of each lane rounded to float, sooner where the shortcut
    gives it. */
template <class B>
[[gnu::always_inline]] inline __m128 roundedTanh (B q) noexcept
{
    const B a = approximateTanh (q);
    const __m128 r = detail::narrowed (a);
    return xsimd::all (roundsAlike (q, a, detail::widened<B> (r))) ? r : detail::narrowed (xsimd::tanh (q));
}

struct TanhAndSin
{
    __m128 tanh, sin;
};

/** xsimd's tanh(q) and sin(q) of each lane rounded to float, sooner where the
    shortcut gives both (one test for the two). */
template <class B>
[[gnu::always_inline]] inline TanhAndSin roundedTanhAndSin (B q) noexcept
{
    const B t = approximateTanh (q), s = approximateSin (q);
    const TanhAndSin r { detail::narrowed (t), detail::narrowed (s) };
    if (xsimd::all (roundsAlike (q, t, detail::widened<B> (r.tanh)) & roundsAlike (q, s, detail::widened<B> (r.sin))))
        return r;
    return { detail::narrowed (xsimd::tanh (q)), detail::narrowed (xsimd::sin (q)) };
}

} // namespace vorlane::kernels::math
