#pragma once

#include <juce_core/juce_core.h>

namespace hlvnlib
{

/** The one way text from outside (host state, preset files, map files, the
    preferences file) becomes a juce::XmlElement.

    The text is parsed by expat, a hardened and fuzzed parser, and refused when it
    is not well-formed (duplicate attributes, invalid UTF-8, unbalanced tags...),
    when it declares a DOCTYPE or entities, when it nests deeper than `maxDepth`,
    is longer than `maxBytes`, holds more than `maxElements` elements or uses
    more than `maxNames` distinct element and attribute names, or when it uses a name outside what JUCE's own reader reads
    back (ASCII letters, digits and "_-:."). Processing instructions and comments
    are dropped; text that is not only whitespace becomes text elements, as
    JUCE's own parser would make them.

    The tree is built in time proportional to the document's length, whatever
    its shape, so the limits bound the time a document can take. Each kind of
    document has its own byte limit, set by its reader. */
struct XmlGate
{
    /** Deepest element nesting accepted (real documents have three levels). */
    static constexpr int defaultMaxDepth = 64;
    /** Most distinct element and attribute names accepted (real documents use
        a few dozen). */
    static constexpr int defaultMaxNames = 256;

    size_t maxBytes;
    int maxDepth = defaultMaxDepth;
    int maxNames = defaultMaxNames;
    /** Most elements accepted (no limit unless a reader sets one). */
    int maxElements = std::numeric_limits<int>::max();

    explicit XmlGate (size_t maxDocumentBytes) : maxBytes (maxDocumentBytes) {}

    /** The document's root element, or null if the text is refused. */
    std::unique_ptr<juce::XmlElement> parse (const void* data, size_t numBytes) const;
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text) const;

    /** A document in the binary framing juce::AudioProcessor::copyXmlToBinary
        writes ("VC2!", the text's length, the text), read as its reader reads
        it (the text ends at the stated length, the block's end or a zero byte,
        whichever comes first); null for any other block or a refused text. */
    std::unique_ptr<juce::XmlElement> parseFramed (const void* data, size_t numBytes) const;

    /** Reads and parses a file; null for a missing file, a directory, a file
        longer than `maxBytes` (not read at all), or a refused document. */
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file) const;
};

} // namespace hlvnlib
