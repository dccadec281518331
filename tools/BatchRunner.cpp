/*
 * Renders a list of jobs on one or more workers and prints the results in list order. Workers draw
 * job numbers from the atomic nextJob and report through atomics in progress and outcomes. A
 * single worker runs on the thread that called run; with several, that thread dispatches messages,
 * draws the progress line and prints. An object serves one run, as its counters are not reset.
 */
#include "BatchRunner.h"

#include <iostream>
#include <thread>

#if JUCE_WINDOWS
 #include <io.h>
 #define VORLANE_ISATTY(fd) _isatty (fd)
 #define VORLANE_FILENO(f) _fileno (f)
#else
 #include <unistd.h>
 #define VORLANE_ISATTY(fd) isatty (fd)
 #define VORLANE_FILENO(f) fileno (f)
#endif

namespace vorlane::render
{

/** A progress line on a terminal, rewritten in place. */
class BatchRunner::ProgressLine
{
public:
    explicit ProgressLine (bool enabled) : enabled (enabled) {}

    bool due()
    {
        if (! enabled)
            return false;
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (now - lastDraw < 100.0)
            return false;
        lastDraw = now;
        return true;
    }

    void draw (const juce::String& text)
    {
        // The escape sequence erases what a longer earlier text left to the right.
        std::cerr << "\r" << text.toStdString() << "\x1b[K" << std::flush;
        drawn = true;
    }

    void clear()
    {
        if (drawn)
            std::cerr << "\r\x1b[K" << std::flush;
        drawn = false;
    }

private:
    bool enabled;
    bool drawn = false;
    double lastDraw = 0.0;
};

// Jobs, settings and instances are held by reference and must outlive the runner. The number of
// jobs must not change, since outcomes is sized here once.
BatchRunner::BatchRunner (std::vector<Job>& jobsToRun, const RenderSettings& settingsToUse,
                          std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instancesToUse, InstanceFactory factory)
    : jobs (jobsToRun), settings (settingsToUse), instances (instancesToUse), makeInstance (std::move (factory)),
      workers ((int) instancesToUse.size()),
      progressLine (std::make_unique<ProgressLine> (! settingsToUse.quiet && VORLANE_ISATTY (VORLANE_FILENO (stderr)))),
      outcomes (jobsToRun.size()), progress ((size_t) workers), byRate ((size_t) workers), extraInstances ((size_t) workers)
{
}

// Defined here because the unique_ptr can only delete ProgressLine where its class is complete.
BatchRunner::~BatchRunner() = default;

// The progress line covers the whole batch.
void BatchRunner::drawProgress()
{
    if (! progressLine->due())
        return;

    double audioSeconds = (double) audioMicroseconds.load() * 1.0e-6, running = 0.0;
    for (const auto& p : progress)
        if (p.job.load() >= 0)
        {
            audioSeconds += (double) p.done.load() / p.rate.load();
            // Capped at 1 because done goes on counting through the tail, past the input's length.
            running += juce::jmin (1.0, (double) p.done.load() / (double) p.input.load());
        }
    const double elapsed = (juce::Time::getMillisecondCounterHiRes() - startMs) * 0.001;
    const auto speed = juce::String (juce::roundToInt (elapsed > 0.0 ? audioSeconds / elapsed : 0.0)) + "x real time";

    if (jobs.size() == 1)
    {
        const auto& p = progress.front();
        const auto& job = jobs.front();
        juce::String text = (job.input == juce::File() ? juce::String ("demo") : job.input.getFileName()) + "  ";
        if (p.inTail)
            text << "100%  tail " << juce::String ((double) (p.done - p.input) / p.rate, 1) << " s";
        else
            text << juce::String (juce::roundToInt (100.0 * running)) << "%";
        progressLine->draw (text + "  " + speed);
    }
    else
    {
        // With 3 of 8 files finished and two more half done, this is (3 + 1) / 8, shown as 50%.
        const double share = ((double) finishedJobs.load() + running) / (double) jobs.size();
        progressLine->draw (juce::String (finishedJobs.load()) + "/" + juce::String ((int) jobs.size()) + " files  "
                            + juce::String (juce::roundToInt (100.0 * share)) + "%  " + speed);
    }
}

// Results are printed in the order of the batch, as soon as they and every
// one before them are done.
void BatchRunner::printFinished()
{
    // A slow file holds back the results after it. work sets finished last, so the other fields
    // are complete once it reads true.
    while (printed < outcomes.size() && outcomes[printed].finished.load())
    {
        progressLine->clear();
        auto& o = outcomes[printed++];
        for (const auto& e : o.errors)
            std::cerr << "vorlane-render: " << e << "\n";
        if (o.summary.isNotEmpty())
            std::cout << o.summary << std::endl;
        o.rendered ? ++counts.rendered : ++counts.failed;
    }
}

juce::AudioPluginInstance* BatchRunner::instanceFor (int w, double rate)
{
    auto& bound = byRate[(size_t) w];
    if (const auto found = bound.find (rate); found != bound.end())
        return found->second;
    // For files at 44100, 48000 and 44100 Hz, the first takes the given instance, the second a new
    // one and the third the first again.
    if (bound.empty())
        return bound[rate] = instances[(size_t) w].get();

    std::unique_ptr<juce::AudioPluginInstance> fresh;
    onMessageThread ([&] { fresh = makeInstance(); });
    // Nothing is stored on failure, so the next file at this rate tries again.
    if (fresh == nullptr)
        return nullptr;
    // This list owns the instance and byRate only points to it. The pointer stays valid when the
    // list grows, as just the unique_ptrs move.
    extraInstances[(size_t) w].push_back (std::move (fresh));
    return bound[rate] = extraInstances[(size_t) w].back().get();
}

void BatchRunner::work (int w, const std::function<void()>& onProgress)
{
    // The atomic increment gives each job to one worker.
    for (size_t k; (k = nextJob++) < jobs.size();)
    {
        progress[(size_t) w].job = (int) k;
        renderJob ([&] (double rate) { return instanceFor (w, rate); }, jobs[k], settings, outcomes[k],
                   progress[(size_t) w], audioMicroseconds, onProgress);
        progress[(size_t) w].job = -1;
        ++finishedJobs;
        outcomes[k].finished = true;
    }
}

BatchRunner::Counts BatchRunner::run()
{
    startMs = juce::Time::getMillisecondCounterHiRes();

    if (workers == 1)
    {
        work (0, [&] { drawProgress(); printFinished(); });
        printFinished();
    }
    else
    {
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back (&BatchRunner::work, this, w, std::function<void()>());
        // The threads get an empty callback, which leaves drawing and printing to this loop.
        while (finishedJobs.load() < (int) jobs.size())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            drawProgress();
            printFinished();
        }
        for (auto& t : threads)
            t.join();
        // finishedJobs is raised before finished is set, so the loop can end with a result still
        // unprinted; after the joins all are marked.
        printFinished();
    }
    progressLine->clear();
    return counts;
}

} // namespace vorlane::render
