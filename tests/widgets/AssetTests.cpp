// The embedded typeface and artwork: present, parseable, on their canvases and
// carrying the colours that code replaces or matches.
#include <juce_gui_basics/juce_gui_basics.h>

#include "WidgetTestSupport.h"

using namespace vorlane::test;

namespace
{

// What one drawing must declare in its svg element. Sizes are kept as text because they are
// compared as written: "100%" and "67.277" both occur.
struct SvgAsset
{
    const char* file;
    const char* width;
    const char* height;
    const char* viewBox;
    std::vector<juce::uint32> colours; // colours the drawing must contain
};

// Alpha comes first (ARGB), so this is opaque white.
constexpr juce::uint32 white = 0xffffffff;

// One row for each drawing, built on the first call and shared by the tests below. A new drawing
// needs a row here, and the counts 24 and 25 in the tests raised with it.
const std::vector<SvgAsset>& svgAssets()
{
    static const std::vector<SvgAsset> assets {
        { "knob_front.svg", "420", "420", "0 0 420 420", { 0xff000000, 0xff1c1c1c } },
        { "knob_back.svg", "600", "600", "0 0 600 600", { 0xff000000, 0xff0d0d0d } },
        { "ConfigIco.svg", "200", "200", "0 0 200 200", { 0xff1c91ab } },
        { "Vorlane_Logo.svg", "100%", "100%", "0 0 600 200", { 0xff000000 } },
        { "DiskIco.svg", "200", "200", "0 0 200 200", { 0xff1c91ab } },
        { "HA_Typo_Light.svg", "350", "108", "0 0 350 108", { 0xffbdbdbd } },
        { "Next.svg", "100%", "100%", "0 0 24 24", { white } },
        { "Prev.svg", "100%", "100%", "0 0 24 24", { white } },
        { "Rnd.svg", "100%", "100%", "0 0 24 24", { white } },
        { "Routing_Post.svg", "600", "67.277", "0 0 600 67.277", { 0xffd8504c, 0xff4bc89a, 0xffd397ff } },
        { "Routing_Pre.svg", "600", "67.069", "0 0 600 67.069", { 0xff4bc89a, 0xffd8504d, 0xffd397ff } },
        { "ActiveOff_button.svg", "200", "200", "0 0 200 200", {} }, // not used by code
        { "ActiveOn_button.svg", "200", "200", "0 0 200 200", { 0xff42d2dd } },
        { "filter_notch.svg", "500", "150", "0 0 500 150", { white } },
        { "filter_lpf.svg", "500", "150", "0 0 500 150", { white } },
        { "filter_bpf.svg", "500", "150", "0 0 500 150", { white } },
        { "filter_hpf.svg", "500", "150", "0 0 500 150", { white } },
        { "lfo_rnd.svg", "500", "150", "0 0 500 150", { white } },
        { "lfo_saw_down.svg", "500", "150", "0 0 500 150", { white } },
        { "lfo_saw_up.svg", "500", "150", "0 0 500 150", { white } },
        { "lfo_sine.svg", "500", "150", "0 0 500 150", { white } },
        { "lfo_square.svg", "500", "150", "0 0 500 150", { white } },
        { "lfo_tri.svg", "500", "150", "0 0 500 150", { white } },
        { "lfo_smooth_rnd.svg", "500", "150", "0 0 500 150", { white } },
    };
    return assets;
}

// Searches the embedded list by original file name. The two BinaryData arrays run in parallel, so
// the index of the name is also the index of its symbol. Returns null for a file that is not
// embedded.
const char* resourceSymbolFor (const juce::String& file)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (file == BinaryData::originalFilenames[i])
            return BinaryData::namedResourceList[i];

    return nullptr;
}

// Copies a resource's bytes into a block. An unknown file gives an empty block, not an error, so
// callers have to check the size or compare the contents.
juce::MemoryBlock resourceData (const juce::String& file)
{
    const auto* symbol = resourceSymbolFor (file);
    int size = 0;
    const auto* data = symbol != nullptr ? BinaryData::getNamedResource (symbol, size) : nullptr;
    return data != nullptr ? juce::MemoryBlock (data, (size_t) size) : juce::MemoryBlock();
}

// Picks the 11 waveform and filter icons by file name prefix; they share the 500 x 150 canvas the
// pixel tests render at.
bool isIcon (const juce::String& file)
{
    return file.startsWith ("lfo_") || file.startsWith ("filter_");
}

} // namespace

TEST (Assets, EveryResourceFileIsEmbeddedUnchanged)
{
    const juce::File dir (VORLANE_RESOURCES_DIR);
    // Not recursive, so files in the presets folders stay out of this list.
    auto files = dir.findChildFiles (juce::File::findFiles, false, "*.svg;*.ttf");

    // The 24 drawings of svgAssets and one typeface.
    EXPECT_EQ (files.size(), 25);

    // The artwork and the typeface, plus the factory presets and their VST3
    // preset files (checked by their own tests).
    const auto presets = dir.getChildFile ("presets").findChildFiles (juce::File::findFiles, false, "*.vnpr");
    const auto vst3Presets = dir.getChildFile ("presets/vst3").findChildFiles (juce::File::findFiles, false, "*.vstpreset");
    EXPECT_EQ (vst3Presets.size(), presets.size());
    // Catches a stray embedded file as well as a missing one: with 10 presets of each kind the
    // list must hold 25 + 10 + 10 = 45 entries.
    EXPECT_EQ (BinaryData::namedResourceListSize, 25 + presets.size() + vst3Presets.size());

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.getFileName().toStdString());
        juce::MemoryBlock onDisk;
        ASSERT_TRUE (f.loadFileAsData (onDisk));
        // Compares byte for byte; a file that is not embedded yields an empty block and so differs
        // from its contents on disk.
        EXPECT_EQ (resourceData (f.getFileName()), onDisk);
    }

    // Code refers to the generated symbols directly.
    EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename ("knob_back_svg")), "knob_back.svg");
    EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename ("RobotoMedium_ttf")), "Roboto-Medium.ttf");
}

// Family and style are checked separately, since JUCE reports "Roboto" and "Medium" as two
// strings. The width check shows that the font can measure text.
TEST (Assets, TypefaceLoadsAsRobotoMedium)
{
    auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::RobotoMedium_ttf,
                                                             (size_t) BinaryData::RobotoMedium_ttfSize);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Roboto");
    EXPECT_EQ (typeface->getStyle(), "Medium");
    EXPECT_GT (typeface->getStringWidth ("VORLANE"), 0.0f);
}

// Checks the markup first, then the drawable JUCE builds from the same bytes. Each expected colour
// is replaced in turn by 0xff123456, which is in no row, so one replacement can't pass for a later
// colour. A row without colours skips that step.
TEST (Assets, DrawingsParseOnTheirCanvasesWithTheirColours)
{
    ASSERT_EQ (svgAssets().size(), 24u);

    for (const auto& asset : svgAssets())
    {
        SCOPED_TRACE (asset.file);
        const auto data = resourceData (asset.file);
        // Stops here if the resource is missing, before the parser gets an empty text.
        ASSERT_GT (data.getSize(), 0u);

        const auto xml = juce::parseXML (data.toString());
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        EXPECT_EQ (xml->getStringAttribute ("width"), asset.width);
        EXPECT_EQ (xml->getStringAttribute ("height"), asset.height);
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), asset.viewBox);

        auto drawable = juce::Drawable::createFromImageData (data.getData(), data.getSize());
        ASSERT_NE (drawable, nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());

        // replaceColour reports whether the colour was found: exactly what callers rely on.
        for (auto argb : asset.colours)
            EXPECT_TRUE (drawable->replaceColour (juce::Colour (argb), juce::Colour (0xff123456)))
                << "missing colour " << juce::String::toHexString ((int) argb);
    }
}

TEST (Assets, IconsAreWhiteStrokesWithinTheirMargins)
{
    for (const auto& asset : svgAssets())
    {
        if (! isIcon (asset.file))
            continue;

        SCOPED_TRACE (asset.file);
        const auto data = resourceData (asset.file);
        const auto xml = juce::parseXML (data.toString());
        ASSERT_NE (xml, nullptr);

        int paths = 0;
        // Visits direct children of the svg element only: a path inside a group is not checked or
        // counted.
        for (auto* e : xml->getChildWithTagNameIterator ("path"))
        {
            ++paths;
            EXPECT_EQ (e->getStringAttribute ("fill"), "none");
            // Upper case first, so that "#ffffff" passes too.
            EXPECT_EQ (e->getStringAttribute ("stroke").toUpperCase(), "#FFFFFF");
            EXPECT_EQ (e->getStringAttribute ("stroke-width"), "16");
        }
        // Without a path the loop above would check nothing and still pass.
        EXPECT_GT (paths, 0);

        // Strokes run from x ≈ 75 to 425 and y ≈ 10 to 140, plus half a stroke.
        auto drawable = juce::Drawable::createFromImageData (data.getData(), data.getSize());
        // The size equals the icons' canvas, so pixel positions can be compared with drawing
        // coordinates.
        const auto image = renderDrawable (*drawable, 500, 150);
        // Grows to the smallest box around all pixels with any alpha, faint antialiased edges
        // included.
        juce::Rectangle<int> painted;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    painted = painted.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                                : painted.getUnion ({ x, y, 1, 1 });

        // Half a stroke of 16 is 8, so paint should span about 75 - 8 = 67 to 425 + 8 = 433; the
        // limits leave 7 pixels to spare on each side.
        EXPECT_GE (painted.getX(), 60);
        EXPECT_LE (painted.getRight(), 440);
        EXPECT_GE (painted.getY(), 0);
        EXPECT_LE (painted.getBottom(), 150);
        // The full span is about 433 - 67 = 366, so an icon may be somewhat narrower but must
        // still fill most of the width.
        EXPECT_GT (painted.getWidth(), 330);
    }
}

TEST (Assets, ReplacingWhiteRecoloursEveryVisibleStrokeOfAnIcon)
{
    const juce::Colour replacement (0xffccb51f);

    for (const auto& asset : svgAssets())
    {
        if (! isIcon (asset.file))
            continue;

        SCOPED_TRACE (asset.file);
        const auto data = resourceData (asset.file);
        auto drawable = juce::Drawable::createFromImageData (data.getData(), data.getSize());
        // The result is not checked here because the colour test above already requires white in
        // each icon.
        drawable->replaceColour (juce::Colour (white), replacement);

        const auto image = renderDrawable (*drawable, 500, 150);
        // Only fully opaque pixels are judged: partly covered edge pixels hold premultiplied,
        // rounded colours that need not match closely.
        const auto opaque = [] (juce::Colour c) { return c.getAlpha() == 255; };
        const auto painted = countPixels (image, image.getBounds(), opaque);
        const auto recoloured = countPixels (image, image.getBounds(), [&] (juce::Colour c) {
            return c.getAlpha() == 255 && isNear (c, replacement, 2);
        });

        // Keeps the equality below from passing on a blank image, where both counts would be 0.
        EXPECT_GT (painted, 2000);
        // A stroke left white, or in another colour, would count as painted but not as recoloured.
        EXPECT_EQ (recoloured, painted);
    }
}
