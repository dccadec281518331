#pragma once

// Well-formed documents of the shapes that cost a reader the most per byte:
// the tree builder, the name pool and every per-element step downstream. They
// are what a hostile or damaged file can be while still being accepted, so the
// benchmark and the linear-cost tests read them at each reader's size limit.
#include <hlvnlib/XmlGate.h>

#include <limits>
#include <string>
#include <vector>

namespace vorlane::test
{

enum class DocumentShape
{
    siblings,           // <a/><a/>... under the root
    deepNesting,        // chains nested as deep as the gate allows, one after another
    longAttributeValue, // one attribute holding almost the whole document
    manyAttributes,     // elements with as many attributes as the gate allows names
    longText,           // one text node holding almost the whole document
    distinctEntries     // entries each with its own key, as maps and preferences hold them
};

struct NamedShape
{
    DocumentShape shape;
    const char* name;
};

inline const std::vector<NamedShape>& documentShapes()
{
    static const std::vector<NamedShape> shapes {
        { DocumentShape::siblings, "siblings" },
        { DocumentShape::deepNesting, "deep nesting" },
        { DocumentShape::longAttributeValue, "long attribute value" },
        { DocumentShape::manyAttributes, "many attributes" },
        { DocumentShape::longText, "long text" },
        { DocumentShape::distinctEntries, "distinct entries" },
    };
    return shapes;
}

/** A document of the given shape, at most `bytes` long and within a few dozen
    bytes of it unless `maxElements` elements come first, using at most
    `maxNames` names. `entry` is the element
    a distinct-entries document repeats, with "#" standing for the entry's
    number, and `parent` wraps the body (e.g. "Vorlane_MIDI_MAP" to put map
    entries inside a state). */
inline std::string worstShapeDocument (DocumentShape shape, size_t bytes, const std::string& root = "Vorlane",
                                       const std::string& entry = "<VALUE name=\"k#\" val=\"\"/>",
                                       const std::string& parent = {},
                                       int maxElements = std::numeric_limits<int>::max(),
                                       int maxNames = hlvnlib::XmlGate::defaultMaxNames)
{
    int elements = parent.empty() ? 1 : 2;
    const auto roomFor = [&] (int count) { return elements <= maxElements - count ? (elements += count, true) : false; };

    std::string head = "<" + root + ">", tail = "</" + root + ">";
    if (! parent.empty())
    {
        head += "<" + parent + ">";
        tail = "</" + parent + ">" + tail;
    }

    const auto room = [&] (const std::string& body) { return bytes - head.size() - tail.size() - body.size(); };
    std::string body;
    body.reserve (bytes);

    switch (shape)
    {
        case DocumentShape::siblings:
            while (room (body) >= 4 && roomFor (1))
                body += "<a/>";
            break;

        case DocumentShape::deepNesting:
        {
            // The root (and parent) count towards the gate's depth.
            const int levels = hlvnlib::XmlGate::defaultMaxDepth - (parent.empty() ? 1 : 2);
            std::string open, close;
            for (int i = 0; i < levels; ++i)
            {
                open += "<a>";
                close += "</a>";
            }
            while (room (body) >= open.size() + close.size() && roomFor (levels))
                body += open + close;
            while (room (body) >= 4 && roomFor (1))
                body += "<a/>";
            break;
        }

        case DocumentShape::longAttributeValue:
            body = "<a v=\"\"/>";
            roomFor (1);
            body.insert (6, std::string (room (body), 'x'));
            break;

        case DocumentShape::manyAttributes:
        {
            // Every name the gate allows but the root's, the parent's and "a".
            std::string element = "<a";
            for (int i = 0; i < maxNames - 3; ++i)
                element += " b" + std::to_string (i) + "=\"\"";
            element += "/>";
            while (room (body) >= element.size() && roomFor (1))
                body += element;
            break;
        }

        case DocumentShape::longText:
            body = std::string (room (body), 't');
            break;

        case DocumentShape::distinctEntries:
            for (int i = 0;; ++i)
            {
                auto e = entry;
                if (const auto hash = e.find ('#'); hash != std::string::npos)
                    e.replace (hash, 1, std::to_string (i));
                if (room (body) < e.size() || ! roomFor (1))
                    break;
                body += e;
            }
            break;
    }

    return head + body + tail;
}

} // namespace vorlane::test
