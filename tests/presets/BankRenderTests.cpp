// Every factory preset rendered through the built VST3 with the reference input:
// each must change the sound, differ from every other preset, stay finite and
// at or below 0 dBFS, and not run away once the input stops.
// With VORLANE_PRESETS_PICTURE=<path.png> it also draws the picture of the bank
// for the README (target presets-picture).
#include <gtest/gtest.h>

#include "BankAnalysis.h"
#include "PluginHost.h"
#include "PrivateHome.h"

namespace
{

using namespace vorlane::bank;

// Thresholds, in mean dB per spectrogram cell (level-matched, see Spectrogram::distance).
constexpr double minimumDistanceFromDry = 2.5;
constexpr double minimumDistanceBetween = 1.5;

struct Render
{
    juce::String name;
    juce::AudioBuffer<float> audio;
    RenderMeasures measures;
};


/** The preset restored into a fresh instance as a host restores a project,
    then the reference input after a quarter second of silence (the controls'
    0.1 s smoothing settles in it). */
juce::AudioBuffer<float> renderPreset (const juce::File& file, const juce::AudioBuffer<float>& input)
{
    juce::String error;
    auto plugin = vorlane::host::loadPlugin (VORLANE_VST3_BUNDLE, sampleRate, 256, error);
    if (plugin == nullptr)
    {
        ADD_FAILURE() << error;
        return {};
    }

    if (file != juce::File())
    {
        auto document = juce::parseXML (file);
        if (document == nullptr)
        {
            ADD_FAILURE() << "not XML: " << file.getFullPathName();
            return {};
        }

        document->createNewChildElement ("Preset_Name")->setAttribute ("Preset_Name", file.getFileNameWithoutExtension());
        const auto state = vorlane::host::vst3HostStateFor (*document);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
    }

    juce::AudioBuffer<float> silence (2, (int) (0.25 * sampleRate));
    silence.clear();
    double seconds = 0.0;
    vorlane::host::render (*plugin, silence, 256, seconds);
    return vorlane::host::render (*plugin, input, 256, seconds);
}

/** One strip per render: its spectrogram over time (low notes at the bottom),
    coloured from the plug-in's own palette, with the preset's name above it. */
void drawPicture (const std::vector<Render>& renders, const juce::File& target)
{
    constexpr int columns = 3, stripWidth = 300, stripHeight = 64, labelHeight = 20, gap = 12, margin = 16;
    const int rows = ((int) renders.size() + columns - 1) / columns;
    const int width = margin * 2 + columns * stripWidth + (columns - 1) * gap;
    const int height = margin * 2 + rows * (labelHeight + stripHeight) + (rows - 1) * gap;

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff202127));

    juce::MemoryBlock fontData;
    juce::File (VORLANE_RESOURCES_DIR).getChildFile ("Roboto-Medium.ttf").loadFileAsData (fontData);
    const auto typeface = juce::Typeface::createSystemTypefaceFor (fontData.getData(), fontData.getSize());
    g.setFont (juce::Font (typeface).withHeight (14.0f));

    juce::ColourGradient heat (juce::Colour (0xff14151a), 0.0f, 0.0f, juce::Colours::white, 1.0f, 0.0f, false);
    heat.addColour (0.35, juce::Colour (0xff1c91ab));
    heat.addColour (0.6, juce::Colour (0xff4bc89a));
    heat.addColour (0.82, juce::Colour (0xffccb51f));

    for (size_t i = 0; i < renders.size(); ++i)
    {
        const int x = margin + (int) (i % columns) * (stripWidth + gap);
        const int y = margin + (int) (i / columns) * (labelHeight + stripHeight + gap);

        g.setColour (juce::Colour (0xffd8d8de));
        g.drawText (renders[i].name, x, y, stripWidth, labelHeight - 4, juce::Justification::bottomLeft);

        const auto spectrogram = Spectrogram::of (renders[i].audio, 0, renders[i].audio.getNumSamples());
        const auto& cells = spectrogram.cells;
        for (int px = 0; px < stripWidth; ++px)
        {
            const auto& column = cells[(size_t) (px * (int) cells.size() / stripWidth)];
            for (int py = 0; py < stripHeight; ++py)
            {
                const auto band = (size_t) ((stripHeight - 1 - py) * Spectrogram::bands / stripHeight);
                const double level = juce::jlimit (0.0, 1.0, (column[band] + 85.0) / 75.0);
                image.setPixelAt (x + px, y + labelHeight + py, heat.getColourAtPosition (level));
            }
        }
    }

    target.getParentDirectory().createDirectory();
    target.deleteFile();
    juce::FileOutputStream out (target);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, out));
}

TEST (FactoryBankRenders, EachPresetIsAnAudiblySafeSoundOfItsOwn)
{
    vorlane::test::privateHome ("vorlane-bank-home");

    const auto presets = juce::File (VORLANE_RESOURCES_DIR).getChildFile ("presets")
                             .findChildFiles (juce::File::findFiles, false, "*.vnpr");
    ASSERT_GE (presets.size(), 28);

    const auto input = makeReferenceInput();
    ASSERT_NEAR (input.getMagnitude (0, input.getNumSamples()), referencePeak, 1e-6f);
    const auto dry = RenderMeasures::of (input);

    std::vector<Render> renders;
    renders.push_back ({ "Dry reference input", input, dry });

    for (const auto& file : presets)
    {
        auto audio = renderPreset (file, input);
        ASSERT_EQ (audio.getNumSamples(), input.getNumSamples()) << file.getFileName();
        const auto m = RenderMeasures::of (audio);
        renders.push_back ({ file.getFileNameWithoutExtension(), std::move (audio), m });
    }

    // Sorted as the preset menu lists them, for the table and the picture.
    std::sort (renders.begin() + 1, renders.end(), [] (const Render& a, const Render& b)
               { return a.name.compareNatural (b.name) < 0; });

    for (size_t i = 1; i < renders.size(); ++i)
    {
        const auto& r = renders[i];
        const auto& m = r.measures;
        SCOPED_TRACE (r.name);

        ASSERT_TRUE (m.finite);
        EXPECT_LE (m.peak, 1.0f) << toDb (m.peak) << " dBFS";
        EXPECT_GT (m.playedRms, dry.playedRms * 0.1) << "far quieter than the input";

        // After the input stops the output dies away, or holds a bounded ring
        // (a self-oscillating filter), but never grows.
        EXPECT_LE (m.lateTailRms, m.earlyTailRms * 1.12 + 1e-6);
        EXPECT_LE (m.lateTailRms, m.playedRms);

        const double fromDry = Spectrogram::distance (m.spectrogram, dry.spectrogram);
        EXPECT_GE (fromDry, minimumDistanceFromDry);

        double nearest = 1.0e9;
        juce::String nearestName;
        for (size_t j = 1; j < renders.size(); ++j)
        {
            if (j == i)
                continue;
            const double d = Spectrogram::distance (m.spectrogram, renders[j].measures.spectrogram);
            if (d < nearest)
            {
                nearest = d;
                nearestName = renders[j].name;
            }
        }
        EXPECT_GE (nearest, minimumDistanceBetween) << "too close to " << nearestName;

        std::printf ("%-22s peak %6.1f dBFS  rms %6.1f dB  tail %6.1f -> %6.1f dB  from dry %5.1f  nearest %5.1f (%s)\n",
                     r.name.toRawUTF8(), toDb (m.peak), toDb (m.playedRms), toDb (m.earlyTailRms),
                     toDb (m.lateTailRms), fromDry, nearest, nearestName.toRawUTF8());
    }

    if (const auto* path = std::getenv ("VORLANE_PRESETS_PICTURE"))
        drawPicture (renders, juce::File (path));
}

} // namespace
