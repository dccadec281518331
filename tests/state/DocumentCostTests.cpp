// Every reader of outside documents costs work in proportion to the document,
// whatever its shape: a four times larger worst-shape document may take at most
// five times the instructions (linear is four or a little less, a cost that
// grows with the square sixteen). The instructions are counted by callgrind,
// which gives the same count on every machine, however fast or busy: ctest
// runs this test under it ("state.document_cost"), with a realloc that always
// moves the block (tests/support/MovingRealloc.c), so that a buffer grown a
// piece at a time shows its copies; run directly, the test is skipped.
#include "StateTestSupport.h"

#include "DocumentReaders.h"
#include "WorstShapeDocuments.h"

using vorlane::VorlaneAudioProcessor;

#if JUCE_LINUX && __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h>
 #include <unistd.h>
 #define VORLANE_CAN_COUNT_INSTRUCTIONS 1
#else
 #define VORLANE_CAN_COUNT_INSTRUCTIONS 0
#endif

namespace
{

using namespace vorlane::test;

#if VORLANE_CAN_COUNT_INSTRUCTIONS
/** Counts the instructions a piece of work executes, one callgrind dump per
    count. The program runs under callgrind with collection off at start, and
    VORLANE_CALLGRIND_OUT names its output file as given to callgrind ("%p"
    standing for the process ID); dump n is that file with ".n" appended. */
class InstructionCounter
{
public:
    static bool available() { return RUNNING_ON_VALGRIND != 0 && std::getenv ("VORLANE_CALLGRIND_OUT") != nullptr; }

    juce::uint64 count (const std::function<void()>& work)
    {
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        work();
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT ("document cost");

        const auto dump = juce::File (outputPattern().replace ("%p", juce::String ((int) getpid())) + "."
                                      + juce::String (++dumps));
        juce::StringArray lines;
        lines.addLines (dump.loadFileAsString());
        for (const auto& line : lines)
            if (line.startsWith ("totals:"))
                return (juce::uint64) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        ADD_FAILURE() << "no totals in " << dump.getFullPathName();
        return 0;
    }

private:
    static juce::String outputPattern() { return juce::String (std::getenv ("VORLANE_CALLGRIND_OUT")); }

    int dumps = 0;
};
#endif

struct DocumentCost : UserFolders
{
};

TEST_F (DocumentCost, EveryReaderIsLinearInEveryShape)
{
   #if ! VORLANE_CAN_COUNT_INSTRUCTIONS
    GTEST_SKIP() << "instructions are counted with callgrind, on Linux";
   #else
    if (! InstructionCounter::available())
        GTEST_SKIP() << "counts instructions under callgrind: run by ctest as state.document_cost";

    InstructionCounter counter;
    VorlaneAudioProcessor p;
    const auto readers = documentReaders (p);

    for (const auto& reader : readers)
    {
        for (const auto& named : documentShapes())
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + named.name);

            const auto make = [&] (size_t bytes)
            { return worstShapeDocument (named.shape, bytes, reader.root, reader.entry, reader.parent, reader.elementLimit,
                                           reader.nameLimit); };
            const auto small = make (reader.limit / 4), large = make (reader.limit);

            // The documents are accepted: the readers do their whole work.
            ASSERT_LE (large.size(), reader.limit);
            hlvnlib::XmlGate gate (reader.limit);
            gate.maxElements = reader.elementLimit;
            gate.maxNames = reader.nameLimit;
            ASSERT_NE (gate.parse (large.data(), large.size()), nullptr);

            // Each read once first, so that what a first read sets up once
            // (a name pool, a folder listing) counts for neither size.
            reader.prepare (small)();
            const auto smallCount = counter.count (reader.prepare (small));
            const auto largeCount = counter.count (reader.prepare (large));

            EXPECT_LE (largeCount, 5 * smallCount) << smallCount << " instructions for " << small.size() << " bytes, "
                                                   << largeCount << " for " << large.size();
            std::cout << reader.name << ", " << named.name << ": " << smallCount << " instructions for " << small.size()
                      << " bytes, " << largeCount << " for " << large.size() << " ("
                      << juce::String ((double) largeCount / (double) smallCount, 2) << "x)\n";
        }
    }
   #endif
}

} // namespace
