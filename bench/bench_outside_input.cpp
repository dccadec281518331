// Worst cases of the work that outside documents can ask for: every reader
// with the largest document of each worst shape it accepts; the controller
// pass with the fullest map any document can leave behind and every controller
// moving in one block; and a program change loading the largest file the audio
// thread accepts.
#include <benchmark/benchmark.h>

#include "DocumentReaders.h"
#include "ParameterFacts.h"
#include "PluginProcessor.h"
#include "WorstShapeDocuments.h"
#include "hlvnlib/XmlGate.h"

#include <cstdlib>

using vorlane::VorlaneAudioProcessor;

namespace
{

/** Benchmarks never read or write the user's own folders. */
const juce::File benchHome = []
{
    auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vorlane-bench-home", "");
    dir.createDirectory();
    ::setenv ("HOME", dir.getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_CONFIG_HOME", dir.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    return dir;
}();

const struct HomeRemover
{
    ~HomeRemover() { benchHome.deleteRecursively(); }
} homeRemover;

juce::MidiBuffer everyController()
{
    juce::MidiBuffer midi;
    for (int cc = 0; cc < 128; ++cc)
        if (cc != 123)
            midi.addEvent (juce::MidiMessage::controllerEvent (1 + cc % 16, cc, (cc * 7) % 128), cc);
    return midi;
}

void BM_ControllerPassWorstCase (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VorlaneAudioProcessor processor;

    // A hostile map: 5000 entries, every parameter many times over, most
    // controllers shared. Loading keeps one binding per parameter.
    juce::String xml ("<Vorlane_MIDI_MAP>");
    for (int i = 0; i < 5000; ++i)
        xml << "<" << processor.parameterIDs[(size_t) i % processor.parameterIDs.size()] << " cc=\"" << (i * 5) % 128 << "\"/>";
    xml << "</Vorlane_MIDI_MAP>";
    processor.getCCMapper().loadMap (*hlvnlib::XmlGate (1 << 20).parse (xml));

    const auto midi = everyController();

    for (auto _ : state)
        processor.getCCMapper().processMidi (midi, processor.getTreeState());

    state.counters["entries"] = processor.getCCMapper().getPublishedEntryCount();
}

/** A program-change file of about `bytes`, padded with a comment. */
juce::File writeProgramFile (int bytes)
{
    auto folder = benchHome.getChildFile (".config/Halvern_Audio/Presets/Vorlane/MIDI");
    folder.createDirectory();

    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Vorlane Extended_Sync=\"1\">\n");
    for (const auto& id : vorlane::parameterIdList())
        text << "  <PARAM id=\"" << id << "\" value=\"" << (id == vorlane::paramID::filterCutoff ? "1200.0" : "0.0") << "\"/>\n";
    text << "</Vorlane>\n";

    if (bytes > text.length() + 10)
        text = text.replaceFirstOccurrenceOf ("<Vorlane ", "<!-- " + juce::String::repeatedString ("x", bytes - text.length() - 10) + " -->\n<Vorlane ");

    auto file = folder.getChildFile ("1 Program.vnpr");
    file.replaceWithText (text, false, false, "\n"); // as many bytes as asked for

    return file;
}

void BM_ProgramChangeOnTheAudioThread (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    writeProgramFile ((int) state.range (0));

    VorlaneAudioProcessor processor; // the program list is read here
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> audio (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 0), 0);

    for (auto _ : state)
    {
        audio.clear();
        processor.processBlock (audio, midi);
    }

    state.counters["file_bytes"] = (double) state.range (0);
}

/** Arguments: the reader's and the shape's index, and the document's size as
    a fraction of the reader's limit (1 is the limit, 4 a quarter of it). The
    time per byte ("ns/B") of the two sizes side by side shows the cost is
    linear on this machine; the tests decide it by instruction counts. */
void BM_LargestDocument (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    VorlaneAudioProcessor processor;
    const auto readers = vorlane::test::documentReaders (processor);
    const auto& reader = readers[(size_t) state.range (0)];
    const auto& shape = vorlane::test::documentShapes()[(size_t) state.range (1)];
    const auto text = vorlane::test::worstShapeDocument (shape.shape, reader.limit / (size_t) state.range (2),
                                                         reader.root, reader.entry, reader.parent,
                                                         reader.elementLimit, reader.nameLimit);
    const auto read = reader.prepare (text);

    for (auto _ : state)
        read();

    state.SetLabel (std::string (reader.name) + ", " + shape.name);
    state.counters["kB"] = (double) text.size() / 1024.0;
    state.counters["ns/B"] = benchmark::Counter ((double) text.size() * 1.0e-9,
                                                 benchmark::Counter::kIsIterationInvariantRate
                                                     | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK (BM_LargestDocument)->ArgsProduct ({ benchmark::CreateDenseRange (0, 4, 1), benchmark::CreateDenseRange (0, 5, 1), { 4, 1 } })
    ->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ControllerPassWorstCase)->Unit (benchmark::kMicrosecond)->MinTime (0.2);
// A real preset (about 2 kB) and the largest file the audio thread reads.
BENCHMARK (BM_ProgramChangeOnTheAudioThread)->Arg (2 * 1024)->Arg ((int) vorlane::documentLimits::programChangeBytes - 16)
    ->Unit (benchmark::kMicrosecond)->MinTime (0.2);
