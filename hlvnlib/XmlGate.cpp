#include "XmlGate.h"

#include <expat.h>

#include <unordered_set>

namespace hlvnlib
{

namespace
{
    /** A name both JUCE's writer and its reader accept, whatever the locale: the
        reader's own name characters are ASCII letters, digits and "_-:.", and it
        leaves other letters to the C library's locale. A document that used any
        other name would load, then save a state that no longer reads back. */
    bool isPortableName (const juce::String& name)
    {
        if (! juce::XmlElement::isValidXmlName (name))
            return false;

        for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                         || c == '_' || c == '-' || c == ':' || c == '.';
            if (! ok)
                return false;
        }

        return true;
    }

    /** An element whose end tag has not been read yet, and its children so far.
        JUCE keeps children in a singly linked list and appends by walking it, so
        they are held here and put in front of the list, last first, when the
        element ends: building a tree costs time in proportion to its size. */
    struct OpenElement
    {
        juce::XmlElement* element;
        std::vector<std::unique_ptr<juce::XmlElement>> children;

        void attachChildren()
        {
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                element->prependChildElement (c->release());

            children.clear();
        }
    };

    /** Builds the element tree while expat reads; any refusal stops the parser. */
    class TreeBuilder
    {
    public:
        TreeBuilder (XML_Parser p, const XmlGate& limits)
            : parser (p), maxDepth (limits.maxDepth), maxNames (limits.maxNames), maxElements (limits.maxElements)
        {
            XML_SetUserData (parser, this);
            XML_SetElementHandler (parser, startElement, endElement);
            XML_SetCharacterDataHandler (parser, characterData);
            XML_SetStartDoctypeDeclHandler (parser, startDoctype);
            XML_SetEntityDeclHandler (parser, entityDeclaration);
            XML_SetExternalEntityRefHandler (parser, externalEntity);
            XML_SetParamEntityParsing (parser, XML_PARAM_ENTITY_PARSING_NEVER);
        }

        std::unique_ptr<juce::XmlElement> takeRoot()
        {
            return refused || ! stack.empty() ? nullptr : std::move (root);
        }

        void refuse()
        {
            refused = true;
            XML_StopParser (parser, XML_FALSE);
        }

    private:
        static TreeBuilder& self (void* userData) { return *static_cast<TreeBuilder*> (userData); }

        static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
        {
            auto& b = self (userData);
            if (b.refused)
                return;

            if ((int) b.stack.size() >= b.maxDepth || ++b.elements > b.maxElements)
                return b.refuse();

            b.flushText();

            const auto tag = juce::String::fromUTF8 (name);
            if (! b.acceptName (name))
                return b.refuse();

            auto element = std::make_unique<juce::XmlElement> (tag);

            for (auto** a = attributes; a[0] != nullptr; a += 2)
            {
                if (! b.acceptName (a[0]))
                    return b.refuse();

                element->setAttribute (juce::String::fromUTF8 (a[0]), juce::String::fromUTF8 (a[1]));
            }

            auto* raw = element.get();

            if (b.stack.empty())
                b.root = std::move (element);
            else
                b.stack.back().children.push_back (std::move (element));

            b.stack.push_back ({ raw, {} });
        }

        static void XMLCALL endElement (void* userData, const XML_Char*)
        {
            auto& b = self (userData);
            if (b.refused)
                return;

            b.flushText();
            b.stack.back().attachChildren();
            b.stack.pop_back();
        }

        static void XMLCALL characterData (void* userData, const XML_Char* s, int len)
        {
            auto& b = self (userData);
            if (! b.refused && ! b.stack.empty())
                b.text.append (s, (size_t) len);
        }

        static void XMLCALL startDoctype (void* userData, const XML_Char*, const XML_Char*, const XML_Char*, int)
        {
            self (userData).refuse();
        }

        static void XMLCALL entityDeclaration (void* userData, const XML_Char*, int, const XML_Char*, int,
                                               const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            self (userData).refuse();
        }

        static int XMLCALL externalEntity (XML_Parser p, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*)
        {
            self (XML_GetUserData (p)).refused = true;
            return XML_STATUS_ERROR;
        }

        /** Each distinct element or attribute name is checked once. Their number
            is limited: JUCE keeps every attribute and value-tree name in one
            process-wide sorted pool (a new name costs time in proportion to the
            pool), and an element's attributes are a list searched on every
            addition; expat refuses repeated attributes, so no element has more
            attributes than the document has names. */
        bool acceptName (const XML_Char* name)
        {
            if (names.count (name) != 0)
                return true;

            if ((int) names.size() >= maxNames || ! isPortableName (juce::String::fromUTF8 (name)))
                return false;

            names.insert (name);
            return true;
        }

        /** Text between tags: kept as a text element unless it is only
            whitespace, which is what JUCE's own parser does by default. */
        void flushText()
        {
            if (text.empty())
                return;

            const bool onlyWhitespace = std::all_of (text.begin(), text.end(), [] (char c)
            {
                return c == ' ' || c == '\t' || c == '\r' || c == '\n';
            });

            if (! onlyWhitespace && ! stack.empty())
                stack.back().children.emplace_back (juce::XmlElement::createTextElement (
                    juce::String::fromUTF8 (text.data(), (int) text.size())));

            text.clear();
        }

        XML_Parser parser;
        const int maxDepth;
        const int maxNames;
        const int maxElements;
        int elements = 0;
        std::unordered_set<std::string> names;
        bool refused = false;
        std::unique_ptr<juce::XmlElement> root;
        std::vector<OpenElement> stack;
        std::string text;
    };

    struct ParserDeleter
    {
        void operator() (XML_Parser p) const noexcept { XML_ParserFree (p); }
    };

    /** Parses what `feed` gives the parser (it returns the parser's status),
        building the tree within the gate's limits. */
    template <typename Feed>
    std::unique_ptr<juce::XmlElement> parseWith (const XmlGate& limits, Feed&& feed)
    {
        // The encoding is taken from the document (UTF-8 when it names none);
        // expat checks every byte against it.
        std::unique_ptr<XML_ParserStruct, ParserDeleter> parser (XML_ParserCreate (nullptr));
        if (parser == nullptr)
            return {};

        TreeBuilder builder (parser.get(), limits);

        if (feed (parser.get()) != XML_STATUS_OK)
            return {};

        return builder.takeRoot();
    }
}

std::unique_ptr<juce::XmlElement> XmlGate::parse (const void* data, size_t numBytes) const
{
    if (data == nullptr || numBytes == 0 || numBytes > maxBytes
        || numBytes > (size_t) std::numeric_limits<int>::max())
        return {};

    return parseWith (*this, [&] (XML_Parser parser)
                      { return XML_Parse (parser, static_cast<const char*> (data), (int) numBytes, XML_TRUE); });
}

std::unique_ptr<juce::XmlElement> XmlGate::parse (const juce::String& text) const
{
    const auto utf8 = text.toRawUTF8();
    return parse (utf8, std::strlen (utf8));
}

std::unique_ptr<juce::XmlElement> XmlGate::parseFramed (const void* data, size_t numBytes) const
{
    if (data == nullptr || numBytes <= 8
        || juce::ByteOrder::littleEndianInt (data) != juce::ByteOrder::littleEndianInt ("VC2!"))
        return {};

    // A signed length, as JUCE's reader takes it.
    const auto statedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (statedLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    auto textLength = std::min (numBytes - 8, (size_t) statedLength);

    if (const auto* terminator = static_cast<const char*> (std::memchr (text, 0, textLength)))
        textLength = (size_t) (terminator - text);

    return parse (text, textLength);
}

std::unique_ptr<juce::XmlElement> XmlGate::parseFile (const juce::File& file) const
{
    if (! file.existsAsFile())
        return {};

    const auto size = file.getSize();
    if (size <= 0 || (juce::uint64) size > maxBytes || size > std::numeric_limits<int>::max())
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    // The file is read straight into the parser's own buffer: the document is
    // held once, instead of once as read and once more as the parser's copy.
    return parseWith (*this, [&] (XML_Parser parser)
    {
        auto* buffer = XML_GetBuffer (parser, (int) size);
        if (buffer == nullptr)
            return XML_STATUS_ERROR;

        int got = 0;
        while (got < (int) size)
        {
            const int n = in.read (static_cast<char*> (buffer) + got, (int) size - got);
            if (n <= 0)
                break;
            got += n;
        }

        // A file that changed length since it was measured is refused.
        if (got != (int) size || ! in.isExhausted())
            return XML_STATUS_ERROR;

        return XML_ParseBuffer (parser, (int) size, XML_TRUE);
    });
}

} // namespace hlvnlib
