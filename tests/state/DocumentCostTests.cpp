// Every reader of outside documents costs time in proportion to the document,
// whatever its shape: a four times larger worst-shape document may take at most
// six times as long (linear is four, a cost that grows with the square sixteen).
// Measured as a ratio within one run, the better of several tries each, so
// the machine's speed and load cancel out.
#include "StateTestSupport.h"

#include "DocumentReaders.h"
#include "WorstShapeDocuments.h"

#include <ctime>

namespace
{

using namespace vorlane::test;

/** The thread's processor time, so that time spent waiting for the processor
    while other work runs does not count. */
double threadSeconds()
{
   #if JUCE_WINDOWS
    return 0.0;
   #else
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
   #endif
}

double secondsToRead (const std::function<void()>& read)
{
    const auto start = threadSeconds();
    read();
    return threadSeconds() - start;
}

struct DocumentCost : UserFolders
{
};

TEST_F (DocumentCost, EveryReaderIsLinearInEveryShape)
{
   #if JUCE_WINDOWS
    GTEST_SKIP() << "the same code as on Linux; thread times under wine are too coarse to compare";
   #endif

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

            double bestSmall = 1.0e9, bestLarge = 1.0e9;
            for (int attempt = 0; attempt < 7; ++attempt)
            {
                bestSmall = std::min (bestSmall, secondsToRead (reader.prepare (small)));
                bestLarge = std::min (bestLarge, secondsToRead (reader.prepare (large)));
            }

            EXPECT_LE (bestLarge, 6.0 * bestSmall) << bestSmall * 1.0e3 << " ms for " << small.size()
                                                   << " bytes, " << bestLarge * 1.0e3 << " ms for " << large.size();
        }
    }
}

} // namespace
