/*
 * Runs a plug-in from outside a DAW. loadPlugin() gives an instance that is already prepared,
 * setParameterPlain() and restorePluginDocument() set it up, and render() pushes a buffer through
 * it block by block. The later functions move the plug-in's document in and out of saved host
 * states: VST3 and LV2 states carry the framed document as base64 text inside an outer document,
 * while a CLAP state is the frame itself. currentPluginDocument() and restorePluginDocument() pick
 * the route by the instance's format name. Nothing is kept between calls; each works on the
 * instance, files and buffers it is given.
 */
#include "PluginHost.h"

#include "ParameterValues.h"

#if VORLANE_HOSTS_CLAP
 #include "ClapPluginInstance.h"
#endif
#include "hlvnlib/XmlGate.h"

namespace vorlane::host
{

std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& pathOrUri,
                                                      double sampleRate, int blockSize,
                                                      juce::String& error)
{
   #if VORLANE_HOSTS_CLAP
    if (pathOrUri.endsWithIgnoreCase (".clap"))
    {
        // A relative path is taken from the working directory; getChildFile() leaves an absolute
        // one as it is.
        auto clap = ClapPluginInstance::load (juce::File::getCurrentWorkingDirectory().getChildFile (pathOrUri), error);
        if (clap != nullptr)
            clap->prepareToPlay (sampleRate, blockSize);
        return clap;
    }
   #endif

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

   #if JUCE_WINDOWS
    // A VST3 bundle folder: the plug-in is the DLL inside it.
    const juce::File bundle (juce::File::isAbsolutePath (pathOrUri) ? pathOrUri : juce::String());
    if (bundle.isDirectory() && bundle.hasFileExtension ("vst3"))
    {
        const auto dll = bundle.getChildFile ("Contents/x86_64-win").getChildFile (bundle.getFileName());
        // The recursion is one level deep: the inner path is a file, so the isDirectory() test
        // above fails for it. Without that DLL the bundle path itself goes on to the format
        // search.
        if (dll.existsAsFile())
            return loadPlugin (dll.getFullPathName(), sampleRate, blockSize, error);
    }
   #endif

    juce::OwnedArray<juce::PluginDescription> found;

    // The first format that finds a plug-in ends the search, and only its first description is
    // instantiated below.
    for (auto* format : formats.getFormats())
    {
        if (! format->fileMightContainThisPluginType (pathOrUri))
            continue;

        format->findAllTypesForFile (found, pathOrUri);
        if (! found.isEmpty())
            break;
    }

    if (found.isEmpty())
    {
        error = "no plug-in found at " + pathOrUri;
        return nullptr;
    }

    auto instance = formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
    if (instance == nullptr)
        return nullptr;

    auto layout = instance->getBusesLayout();
    // Only the main buses are made stereo, and only when the plug-in has both an input and an
    // output; an instrument without inputs keeps its own layout. This has to come before
    // prepareToPlay(), which sets the plug-in up for the layout then in force.
    if (! layout.inputBuses.isEmpty() && ! layout.outputBuses.isEmpty())
    {
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        instance->setBusesLayout (layout);
    }

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& id)
{
    // JUCE's VST3 client publishes each parameter under a hash of its ID.
    const auto vst3Id = juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);
    // A display name is only a fallback: the loop runs on after a name match, so an ID match
    // further down the list still wins. Among equal names the first is kept.
    juce::AudioProcessorParameter* byName = nullptr;

    for (auto* p : plugin.getParameters())
    {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
        {
            // LV2 hosting names parameters "des:<plug-in URI>:<id>".
            const auto pid = hosted->getParameterID();
            // The three forms are the plain ID, the VST3 hash as decimal text, and the LV2 form,
            // where "des:urn:x:gain" ends with ":gain". The colon keeps "gain" from matching
            // "pregain".
            if (pid == id || pid == vst3Id || pid.endsWith (":" + id))
                return p;
        }

        if (byName == nullptr && p->getName (1024) == id)
            byName = p;
    }

    return byName;
}

bool setParameterPlain (juce::AudioPluginInstance& plugin, const juce::String& id, float plainValue)
{
    auto* p = findParameter (plugin, id);
    if (p == nullptr)
        return false;

    // The number travels as text with six decimals, so 0.5 is passed as "0.500000".
    const float normalised = ParameterValues::normalisedForStored (*p, juce::String (plainValue, 6));
    p->beginChangeGesture();
    p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
    p->endChangeGesture();
    return true;
}

juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
{
    const int n = juce::jmax (1, static_cast<int> (sampleRate * seconds));
    juce::AudioBuffer<float> buffer (2, n);
    // The fixed seed makes the noise, and so the whole signal, the same on each run with the same
    // arguments.
    juce::Random noise (0x5eed);

    static const double bassLine[] = { 55.0, 55.0, 65.41, 49.0 };
    static const double chord[] = { 220.0, 261.63, 329.63 };
    const double beat = 0.5; // seconds per note at 120 BPM

    // Phases are counted in cycles, from 0 up to 1. They run on across note changes, so only the
    // envelope restarts with a note.
    double phaseBass[2] = { 0.0, 0.25 };
    double phaseChord[3] = { 0.0, 0.1, 0.2 };

    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        // At 44100 Hz, sample 66150 gives t = 1.5, so step 3: the 49 Hz note, with inNote back at
        // 0. The envelope starts at 1 and has fallen to about 0.22 after the half second.
        const int step = static_cast<int> (t / beat);
        const double inNote = t - step * beat;
        const double bassFreq = bassLine[step % 4];
        const double envelope = std::exp (-inNote * 3.0);

        double bass[2];
        for (int c = 0; c < 2; ++c)
        {
            phaseBass[c] += bassFreq * (c == 0 ? 1.0 : 1.004) / sampleRate;
            // Dropping the whole cycles keeps the phase below 1, which holds the saw on the next
            // line between -1 and 1.
            phaseBass[c] -= std::floor (phaseBass[c]);
            bass[c] = (2.0 * phaseBass[c] - 1.0) * envelope;
        }

        double pad = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            phaseChord[k] += chord[k] / sampleRate;
            phaseChord[k] -= std::floor (phaseChord[k]);
            pad += std::sin (2.0 * juce::MathConstants<double>::pi * phaseChord[k]);
        }

        // Adding half a beat puts the 30 ms bursts between the notes, at t = 0.25, 0.75 and so on.
        // The hat enters the two channels with opposite signs, so it cancels in a mono sum.
        const double hat = (std::fmod (t + beat / 2.0, beat) < 0.03) ? (noise.nextFloat() * 2.0 - 1.0) * 0.3 : 0.0;

        buffer.setSample (0, i, static_cast<float> (0.3 * bass[0] + 0.05 * pad + hat));
        buffer.setSample (1, i, static_cast<float> (0.3 * bass[1] + 0.05 * pad - hat));
    }

    return buffer;
}

// Relies on the prepareToPlay() done by loadPlugin(), so blockSize must be above zero and no
// larger than the size given there. The output is as long as the input: a tail that rings on past
// the end is cut off, and any delay the plug-in adds stays in the result.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                 int blockSize, double& processSeconds, const juce::MidiBuffer& midiAtStart)
{
    // At least two channels, since the loop below always copies channels 0 and 1 out. Channels
    // beyond the input's stay silent.
    const int channels = juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    const int n = input.getNumSamples();
    juce::AudioBuffer<float> output (2, n);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    processSeconds = 0.0;

    for (int start = 0; start < n; start += blockSize)
    {
        const int len = juce::jmin (blockSize, n - start);
        // The last block may be shorter: 1000 samples in blocks of 512 give 512 and 488. The final
        // argument keeps the memory already allocated when the size shrinks.
        block.setSize (channels, len, false, false, true);
        // The block still holds the previous output, because processBlock() works in place.
        block.clear();

        for (int c = 0; c < juce::jmin (2, input.getNumChannels()); ++c)
            block.copyFrom (c, 0, input, c, start, len);
        if (input.getNumChannels() == 1)
            block.copyFrom (1, 0, input, 0, start, len);

        // The plug-in may have written MIDI of its own into this buffer, which must not come back
        // as input.
        midi.clear();
        if (start == 0)
            midi.addEvents (midiAtStart, 0, -1, 0);

        // Only processBlock() is timed; the copying around it is left out.
        const auto t0 = juce::Time::getHighResolutionTicks();
        plugin.processBlock (block, midi);
        processSeconds += juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - t0);

        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, len);
    }

    return output;
}

bool readAudio (const juce::File& file, juce::AudioBuffer<float>& out, AudioFileFormat& format, juce::String& error)
{
    const auto source = AudioFileSource::open (file, error);
    if (source == nullptr)
        return false;

    // Lengths are 64-bit in the file but int in AudioBuffer, so the limit is checked before the
    // casts below.
    if (source->getLengthInSamples() > (juce::int64) std::numeric_limits<int>::max() / 2)
    {
        error = "audio file too long to read whole: " + file.getFullPathName();
        return false;
    }

    out.setSize (source->getNumChannels(), (int) source->getLengthInSamples());
    // A short read counts as a failure. By then `out` has been resized, so its contents are
    // meaningful only when this returns true; `format` is set only on success.
    if (source->read (out, out.getNumSamples()) != out.getNumSamples())
    {
        error = "cannot read the samples of " + file.getFullPathName();
        return false;
    }

    format = source->getFormat();
    return true;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& out, double& sampleRate, juce::String& error)
{
    AudioFileFormat format;
    if (! readAudio (file, out, format, error))
        return false;
    sampleRate = format.sampleRate;
    return true;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bitsPerSample)
{
    // A name whose extension gives no kind is written as WAV.
    const auto kind = AudioFileSink::kindFor (file);
    AudioFileSink sink (file, kind.value_or (AudioFileSink::Kind::wav), sampleRate, buffer.getNumChannels(), bitsPerSample);
    // finish() runs only after a complete write, and both must succeed for a true result.
    return sink.write (buffer, 0, buffer.getNumSamples()) && sink.finish();
}

juce::MemoryBlock vst3HostStateFor (const juce::XmlElement& document)
{
    juce::MemoryBlock component;
    // The document is framed twice: once here as the component, then again below as the outer
    // document that holds the component's base64 text. pluginDocumentIn() undoes the layers in
    // reverse order.
    juce::AudioProcessor::copyXmlToBinary (document, component);

    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock state;
    juce::AudioProcessor::copyXmlToBinary (head, state);
    return state;
}

std::unique_ptr<juce::XmlElement> hostStateDocument (const juce::MemoryBlock& hostState)
{
    return hlvnlib::XmlGate (maxHostStateBytes).parseFramed (hostState.getData(), hostState.getSize());
}

bool decodeJuceBase64 (const juce::String& text, std::size_t maxBytes, juce::MemoryBlock& out)
{
    const auto dot = text.indexOfChar ('.');
    const auto digits = text.substring (0, dot);
    // Without a dot the index is -1 and fails here. Ten digits at most keep the number well inside
    // 64 bits.
    if (dot < 1 || dot > 10 || ! digits.containsOnly ("0123456789"))
        return false;

    const auto size = (std::size_t) digits.getLargeIntValue();
    const auto characters = (std::size_t) (text.length() - dot - 1);
    // Six bits go into each character, rounded up: 4 bytes are 32 bits, and (32 + 5) / 6 gives 6
    // characters. The size is tested first, so the decoder below never sees one above maxBytes.
    if (size > maxBytes || characters != (size * 8 + 5) / 6)
        return false;

    return out.fromBase64Encoding (text);
}

std::unique_ptr<juce::XmlElement> pluginDocumentIn (const juce::MemoryBlock& vst3HostState)
{
    const auto head = hostStateDocument (vst3HostState);
    const auto* componentText = head != nullptr ? head->getChildByName ("IComponent") : nullptr;

    // The component is the plug-in's framed document, followed by a few bytes
    // of the VST3 wrapper's own.
    juce::MemoryBlock component;
    if (componentText == nullptr
        || ! decodeJuceBase64 (componentText->getAllSubText(), documentLimits::stateBytes + 4096, component))
        return {};

    return hlvnlib::XmlGate (documentLimits::stateBytes).parseFramed (component.getData(), component.getSize());
}

namespace
{
    /** Where the plug-in's state string lies in a host state from JUCE's LV2 hosting. */
    juce::Range<int> lv2StateStringRange (const juce::String& turtle)
    {
        // The key ends with the opening quote, so the range starts at the first base64 character.
        // That alphabet has no quote, so the next one closes the string.
        static const juce::String key (":StateString> \"");
        const auto at = turtle.indexOf (key);
        if (at < 0)
            return {};
        const auto start = at + key.length();
        const auto end = turtle.indexOfChar (start, '"');
        // A missing closing quote (-1) and an empty string both give an empty range, which callers
        // take as no document.
        return end > start ? juce::Range<int> (start, end) : juce::Range<int>();
    }
}

std::unique_ptr<juce::XmlElement> pluginDocumentInLv2State (const juce::MemoryBlock& lv2HostState)
{
    // Checked before the block is turned into a string, so an oversized state is not copied.
    if (lv2HostState.getSize() > maxHostStateBytes)
        return {};

    const auto turtle = lv2HostState.toString();
    const auto range = lv2StateStringRange (turtle);
    juce::MemoryBlock block;
    if (range.isEmpty() || ! decodeJuceBase64 (turtle.substring (range.getStart(), range.getEnd()), documentLimits::stateBytes + 16, block))
        return {};

    return hlvnlib::XmlGate (documentLimits::stateBytes).parseFramed (block.getData(), block.getSize());
}

juce::MemoryBlock lv2HostStateWith (const juce::MemoryBlock& lv2HostState, const juce::XmlElement& document)
{
    const auto turtle = lv2HostState.toString();
    const auto range = lv2StateStringRange (turtle);
    if (range.isEmpty())
        return {};

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (document, block);
    // Only the text between the quotes changes; the rest of the Turtle is kept as the plug-in's
    // host wrote it.
    const auto text = turtle.replaceSection (range.getStart(), range.getLength(), block.toBase64Encoding());
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

bool isClap (const juce::AudioPluginInstance& plugin)
{
    return plugin.getPluginDescription().pluginFormatName == "CLAP";
}

std::unique_ptr<juce::XmlElement> pluginDocumentInClapState (const juce::MemoryBlock& clapState)
{
    return hlvnlib::XmlGate (documentLimits::stateBytes).parseFramed (clapState.getData(), clapState.getSize());
}

std::unique_ptr<juce::XmlElement> currentPluginDocument (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    if (isClap (plugin))
        return pluginDocumentInClapState (state);
    // Whatever is neither CLAP nor LV2 is read as a VST3 state.
    return plugin.getPluginDescription().pluginFormatName == "LV2" ? pluginDocumentInLv2State (state) : pluginDocumentIn (state);
}

bool restorePluginDocument (juce::AudioPluginInstance& plugin, const juce::XmlElement& document)
{
    juce::MemoryBlock state;
    if (isClap (plugin))
    {
        juce::AudioProcessor::copyXmlToBinary (document, state);
    }
    else if (plugin.getPluginDescription().pluginFormatName == "LV2")
    {
        // An LV2 state cannot be built from the document alone here: the current state serves as
        // the template. The other two formats need only the document.
        plugin.getStateInformation (state);
        state = lv2HostStateWith (state, document);
    }
    else
    {
        state = vst3HostStateFor (document);
    }

    // Empty when the LV2 state had no string to replace; the plug-in is then left untouched.
    if (state.isEmpty())
        return false;
    plugin.setStateInformation (state.getData(), (int) state.getSize());
    // True means the state was handed over. setStateInformation() reports nothing back, so use
    // currentPluginDocument() to see what the plug-in took.
    return true;
}

} // namespace vorlane::host
