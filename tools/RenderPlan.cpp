#include "RenderPlan.h"

#include <set>

namespace vorlane::render
{

using namespace vorlane::host;

std::optional<int> planJobs (const RenderOptions& options, RenderPlan& plan)
{
    // What to render: the demo signal, one file, or a batch.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto audioWildcard = formats.getWildcardForAllFormats();

    auto& jobs = plan.jobs;
    plan.batch = options.inputs.size() > 1;

    if (! options.inputs.isEmpty() && (options.rateGiven || options.secondsGiven))
        return usageFail ("--rate and --seconds shape the demo signal; files render at their own rate and length");

    for (const auto& in : options.inputs)
    {
        if (in.isDirectory())
        {
            plan.batch = true;
            juce::Array<juce::File> found;
            for (const auto& entry : juce::RangedDirectoryIterator (in, false, audioWildcard, juce::File::findFiles))
                found.add (entry.getFile());
            found.sort();
            if (found.isEmpty())
                plan.unreadable.add ("no WAV, AIFF or FLAC files in " + in.getFullPathName());
            for (const auto& f : found)
                jobs.push_back ({ f, {} });
        }
        else
        {
            jobs.push_back ({ in, {} });
        }
    }

    // Only empty folders: nothing to render, and nothing to load an instance for.
    if (jobs.empty() && ! options.inputs.isEmpty())
        return fail (plan.unreadable.joinIntoString ("; "));

    // In a folder, FLAC inputs give FLAC outputs and the others WAV.
    const auto outputIn = [] (const juce::File& folder, const juce::File& input)
    {
        return folder.getChildFile (input.getFileNameWithoutExtension() + (input.hasFileExtension ("flac") ? ".flac" : ".wav"));
    };

    if (options.inputs.isEmpty())
    {
        jobs.push_back ({ {}, fromCwd (options.outPath.isNotEmpty() ? options.outPath : juce::String ("vorlane-demo.wav")) });
    }
    else if (plan.batch)
    {
        if (options.outPath.isEmpty())
            return usageFail ("several inputs need --out FOLDER");
        const auto folder = fromCwd (options.outPath);
        if (folder.existsAsFile())
            return usageFail ("--out " + options.outPath + " is a file; several inputs need a folder");
        for (auto& job : jobs)
            job.output = outputIn (folder, job.input);
    }
    else
    {
        const auto out = fromCwd (options.outPath.isNotEmpty() ? options.outPath : juce::String ("vorlane-demo.wav"));
        jobs.front().output = out.isDirectory() ? outputIn (out, jobs.front().input) : out;
    }

    // Outputs must be of a format written here and not overwrite an input or each other.
    {
        std::set<juce::String> seen, inputNames;
        for (const auto& job : jobs)
            inputNames.insert (job.input.getFullPathName());
        for (auto& job : jobs)
        {
            const auto kind = AudioFileSink::kindFor (job.output);
            if (! kind.has_value())
                return usageFail ("the output is a WAV or FLAC file; name it .wav or .flac: " + job.output.getFullPathName());
            job.kind = *kind;
            if (options.render.bits != 0 && ! AudioFileSink::holds (job.kind, options.render.bits))
                return usageFail ("--bits 32f: FLAC holds 16 or 24 bits (" + job.output.getFileName() + ")");
            if (inputNames.count (job.output.getFullPathName()) > 0)
                return usageFail ("the output would overwrite the input " + job.output.getFullPathName());
            if (! seen.insert (job.output.getFullPathName()).second)
                return usageFail ("two inputs would both be written to " + job.output.getFullPathName());
        }
    }

    juce::String error;
    // A single file is opened (its header checked) before the plug-in is
    // loaded, so that a wrong name or a damaged file fails at once.
    if (! plan.batch && jobs.front().input != juce::File())
    {
        jobs.front().opened = AudioFileSource::open (jobs.front().input, error);
        if (jobs.front().opened == nullptr)
            return fail (error);
    }

    return std::nullopt;
}

} // namespace vorlane::render
