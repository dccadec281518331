// Aliasing of the distortion per oversampling factor: a sine through full
// drive, the output's energy away from the harmonics against the harmonics'.
// Run with VORLANE_ALIASING_PICTURE=<path.png> to draw the 5 kHz spectra at 2x
// and 16x side by side (target aliasing-picture; the picture in the docs).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <juce_graphics/juce_graphics.h>

#include "dsp/Distortion.h"

namespace
{

constexpr double rate = 48000.0;
constexpr int length = 16384; // analysed samples: the input repeats exactly in them
constexpr int settle = 8192;

/** Bin of the analysis nearest a frequency, made odd so that no harmonic's
    alias can fall on another harmonic. */
int binNear (double hz)
{
    return (int) std::lround (hz / rate * length) | 1;
}

/** Magnitude spectrum, bins 0..length/2 (radix-2 FFT of the whole period). */
std::vector<double> powerSpectrum (const std::vector<float>& x)
{
    const int n = (int) x.size();
    std::vector<std::complex<double>> a (x.begin(), x.end());

    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[(size_t) i], a[(size_t) j]);
    }

    for (int len = 2; len <= n; len <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi / len);
        for (int i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0);
            for (int k = 0; k < len / 2; ++k, w *= step)
            {
                const auto u = a[(size_t) (i + k)], v = a[(size_t) (i + k + len / 2)] * w;
                a[(size_t) (i + k)] = u + v;
                a[(size_t) (i + k + len / 2)] = u - v;
            }
        }
    }

    std::vector<double> power ((size_t) n / 2 + 1);
    for (size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (a[k]);
    return power;
}

/** One period of the distortion's steady output for a full-scale sine on
    the given bin, full drive, no feedback. */
std::vector<float> distortedSine (int bin, float shape, int factor)
{
    vorlane::Distortion unit;
    vorlane::oversampling::FactorFade fade;
    fade.jump (factor);

    const int total = settle + length;
    std::vector<float> left ((size_t) total), right ((size_t) total);
    for (int i = 0; i < total; ++i)
        left[(size_t) i] = right[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * bin * i / length);

    const std::vector<float> drive ((size_t) total, 1.0f), shapes ((size_t) total, shape);
    unit.process (left.data(), right.data(), total, drive.data(), shapes.data(), 0.0f, fade);
    return { left.begin() + settle, left.end() };
}

/** Energy off the harmonics relative to the harmonics', in dB. */
double aliasingDb (const std::vector<double>& power, int bin)
{
    double harmonic = 0.0, other = 0.0;
    for (size_t k = 1; k < power.size(); ++k)
        (k % (size_t) bin == 0 ? harmonic : other) += power[k];
    return 10.0 * std::log10 (other / harmonic);
}

struct AliasingCase
{
    double hz;
    float shape;
    double limitDb[4]; // the figure stays below these at 2x, 4x, 8x, 16x
};

TEST (Aliasing, EachHigherFactorLowersTheAliasing)
{
    // Limits 3 to 6 dB above the figures measured (see the README). Where a
    // factor still aliases audibly (a figure above -75 dB) the next one must
    // lower it by more than 6 dB; below that the filters' floor is reached
    // (the up-samplers' images folded by the shaper's slope), and higher
    // factors must only hold it.
    const AliasingCase cases[] = {
        { 1000.0,  0.0f, {  -88, -120, -120, -120 } },
        { 1000.0,  1.0f, { -125, -125, -125, -125 } },
        { 5000.0,  0.0f, {  -25,  -50, -100, -105 } },
        { 5000.0,  1.0f, {  -20,  -75,  -75,  -75 } },
        { 10000.0, 0.0f, {  -17,  -27,  -55, -100 } },
        { 10000.0, 1.0f, {   20,  -35,  -75,  -75 } },
    };
    constexpr double audible = -75.0, clearStep = 6.0, floorWobble = 3.0;

    for (const auto& c : cases)
    {
        const int bin = binNear (c.hz);
        double previous = 0.0;
        for (int f = 0; f < vorlane::oversampling::numFactors; ++f)
        {
            const int factor = vorlane::oversampling::factors[f];
            const double figure = aliasingDb (powerSpectrum (distortedSine (bin, c.shape, factor)), bin);
            const auto what = juce::String (c.hz) + " Hz, shape " + juce::String (c.shape * 100.0f) + " %, "
                            + juce::String (factor) + "x: " + juce::String (figure, 1) + " dB";
            std::cout << "aliasing " << what << "\n";

            EXPECT_LT (figure, c.limitDb[f]) << what;
            if (f > 0)
            {
                EXPECT_LT (figure, previous > audible ? previous - clearStep : previous + floorWobble) << what;
            }
            previous = figure;
        }
    }
}

TEST (AliasingPicture, FiveKilohertzAtTwoAndSixteenTimes)
{
    const auto* path = std::getenv ("VORLANE_ALIASING_PICTURE");
    if (path == nullptr)
        GTEST_SKIP() << "set VORLANE_ALIASING_PICTURE=<file.png> to draw the picture";

    const int bin = binNear (5000.0);
    const int width = 1200, height = 440, panelWidth = width / 2;
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1b1d21));

    const int factors[] = { 2, 16 };
    for (int p = 0; p < 2; ++p)
    {
        const auto power = powerSpectrum (distortedSine (bin, 1.0f, factors[p]));
        double peak = 0.0;
        for (auto v : power)
            peak = std::max (peak, v);

        const auto area = juce::Rectangle<float> ((float) (p * panelWidth + 50), 40.0f, (float) panelWidth - 70.0f,
                                                  (float) height - 90.0f);
        const double floorDb = -140.0;
        const auto yFor = [&] (double db) { return area.getY() + (float) (juce::jlimit (floorDb, 0.0, db) / floorDb) * area.getHeight(); };
        const auto xFor = [&] (double hz) { return area.getX() + (float) (hz / (rate * 0.5)) * area.getWidth(); };

        // Grid: every 20 dB and every 4 kHz.
        g.setFont (13.0f);
        for (int db = 0; db >= (int) floorDb; db -= 20)
        {
            g.setColour (juce::Colour (0xff34383f));
            g.drawHorizontalLine ((int) yFor (db), area.getX(), area.getRight());
            g.setColour (juce::Colour (0xff9aa0a8));
            g.drawText (juce::String (db), (int) area.getX() - 46, (int) yFor (db) - 8, 40, 16, juce::Justification::right);
        }
        for (int khz = 0; khz <= 24; khz += 4)
        {
            g.setColour (juce::Colour (0xff34383f));
            g.drawVerticalLine ((int) xFor (khz * 1000.0), area.getY(), area.getBottom());
            g.setColour (juce::Colour (0xff9aa0a8));
            g.drawText (juce::String (khz) + (khz == 24 ? " kHz" : ""), (int) xFor (khz * 1000.0) - 25,
                        (int) area.getBottom() + 4, 50, 16, juce::Justification::centred);
        }

        // Each bin as a line from the floor: harmonics in the product's blue,
        // everything else (the aliases) in the distortion's red.
        for (size_t k = 1; k < power.size(); ++k)
        {
            const double db = 10.0 * std::log10 (power[k] / peak + 1e-30);
            if (db <= floorDb)
                continue;
            const bool harmonic = k % (size_t) bin == 0;
            g.setColour (harmonic ? juce::Colour (0xff1c91ab) : juce::Colour (0xffd8504d));
            const float x = xFor ((double) k * rate / length);
            g.drawLine (x, area.getBottom(), x, yFor (db), harmonic ? 3.0f : 1.0f);
        }

        const double figure = aliasingDb (power, bin);
        g.setColour (juce::Colours::white);
        g.setFont (16.0f);
        g.drawText (juce::String (factors[p]) + "X: 5 kHz sine, drive 100 %, shape 100 %   (aliases "
                        + juce::String (figure, 1) + " dB)",
                    (int) area.getX(), 10, (int) area.getWidth(), 22, juce::Justification::left);
    }

    juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (path));
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

} // namespace
