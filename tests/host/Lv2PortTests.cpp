// The LV2 as a host on lilv drives it: the ports, the editor's port writes, sessions
// saved and reopened, state calls on other threads, latency while freewheeling, and
// damaged state values. Needs the built bundle (VORLANE_LV2_BUNDLE, VORLANE_LV2_URI)
// and, for the editor cases, an X server.
#include "LilvHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace
{
using vorlane::lv2host::Host;
using vorlane::lv2host::StateProperties;

// The same strings serve as port symbols in the host and as parameter ids in the saved document.
const std::string cutoff = "filter_cutoff", active = "filter_active";

std::string pluginUri()
{
    const char* uri = std::getenv ("VORLANE_LV2_URI");
    return uri != nullptr ? uri : "";
}

std::unique_ptr<Host> makeHost()
{
    // VORLANE_LV2_BUNDLE in the environment runs the cases against another build.
    const char* bundle = std::getenv ("VORLANE_LV2_BUNDLE");
    // The expectation below does not stop the caller: the host is returned even when the plug-in
    // failed to load, so the failure is recorded here and the test goes on with it.
    auto host = std::make_unique<Host> (bundle != nullptr ? bundle : VORLANE_LV2_BUNDLE, pluginUri());
    EXPECT_TRUE (host->ok());
    return host;
}

/** Programs the plug-in loads itself on a MIDI program change (its own changes). */
struct Program { int number; std::string id; float value; };
// Each number is both the MIDI program that own() sends and the number in the preset's file name.
// The values are whole numbers, so they survive the trip through text and can be compared exactly.
const Program cutoff80 { 0, cutoff, 80.0f }, filterOff { 1, active, 0.0f }, cutoff500 { 2, cutoff, 500.0f },
              cutoff9000 { 3, cutoff, 9000.0f };

class Lv2Ports : public ::testing::Test
{
protected:
    // Runs once, before the first test makes an instance, so the presets are in place when a
    // program change asks for them. It writes beneath HOME and replaces files of the same names
    // there.
    static void SetUpTestSuite()
    {
        const auto folder = std::filesystem::path (std::getenv ("HOME")) / ".config/Halvern_Audio/Presets/Vorlane/MIDI";
        std::filesystem::create_directories (folder);
        // Each stream is a temporary that closes at the end of its statement, so the file is
        // complete before the next one starts. Program 0 becomes "program 0.vnpr", holding a
        // single PARAM that sets filter_cutoff to 80.
        for (const auto& p : { cutoff80, filterOff, cutoff500, cutoff9000 })
            std::ofstream (folder / ("program " + std::to_string (p.number) + ".vnpr"))
                << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Vorlane Extended_Sync=\"1\"><PARAM id=\"" << p.id
                << "\" value=\"" << p.value << "\"/></Vorlane>\n";
    }

    void SetUp() override
    {
        if (pluginUri().empty())
            GTEST_SKIP() << "VORLANE_LV2_URI not set";
    }

    /** The plug-in changes a value itself: a MIDI program change. With its editor open the
        editor loads it on its timer and writes it to the port; not fed back yet. */
    static void own (Host& host, const Program& p)
    {
        // 0xc0 is a program change on the first MIDI channel, followed by one data byte, the
        // program number.
        host.midi ({ 0xc0, (uint8_t) p.number });
        host.block (256, false);
        // With the editor open, the change may take up to 300 turns of 5 ms, about 1.5 s. With it
        // closed the loop is not entered, so the value has to show in the saved state straight
        // after the block.
        for (int i = 0; i < 300 && host.editorOpen() && host.plays (p.id) != p.value; ++i)
        {
            host.idle();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        // One more turn once the value has landed, so the editor can also queue its port write.
        // Without an editor this does nothing.
        host.idle();
        // A failed ASSERT leaves this helper, not the calling test. An id missing from the
        // document reads as -12345, which matches none of the programs.
        ASSERT_EQ (host.plays (p.id), p.value);
    }

    /** The editor's writes reach the ports, a few cycles pass. */
    static void settle (Host& host)
    {
        // Idle comes before the block in each round, so a write the editor queues in idle() is
        // applied by that round's block. Further rounds take up writes that follow from the first.
        for (int i = 0; i < 3; ++i)
        {
            host.idle();
            host.block();
        }
    }
};

//==============================================================================
/** One arbitration sequence, step by step. */
struct Step
{
    // The two NoCycle kinds change ports without running a block, so the plug-in has not yet
    // processed the new value when the next step begins. A reload saves the session, makes a new
    // host and loads the session into it.
    enum Kind { own, hostSets, hostSetsNoCycle, open, close, settle, feedOne, feedNoCycle, reload } kind;
    Program program {};
    float value = 0.0f;   // hostSets: the value for program.id
};

Step ownChange (const Program& p) { return { Step::own, p }; }
// Only the id of the embedded program is used here; its number and value are fillers, and the
// value to set travels separately.
Step hostSets (const std::string& id, float v) { return { Step::hostSets, { 0, id, 0.0f }, v }; }
Step hostSetsNoCycle (const std::string& id, float v) { return { Step::hostSetsNoCycle, { 0, id, 0.0f }, v }; }
const Step openEditor { Step::open }, closeEditor { Step::close }, settleWrites { Step::settle }, feedOne { Step::feedOne },
           reload { Step::reload };

// One row: the steps to take, then what must be true of a single parameter on both sides. The
// plug-in's value and the host's port may rightly differ, as after a program change with no editor
// open to report it.
struct Sequence
{
    const char* name;
    std::vector<Step> steps;
    std::string id;
    float plays;        // what the plug-in plays and saves at the end
    float shows;        // the host's port at the end (NAN: the port's default)
};

TEST_F (Lv2Ports, EverySequencePlaysWhatTheRuleSays)
{
    // The rule: a port's value is applied exactly when the host changed it since the
    // plug-in last saw it; the plug-in's own changes stand until then; a reload plays
    // what played when the session was saved.
    const Sequence table[] = {
        { "editor open: own switch-off, host on then off again",
          { openEditor, ownChange (filterOff), settleWrites, hostSets (active, 1), hostSets (active, 0) }, active, 0, 0 },
        { "the same with the editor closed after its report",
          { openEditor, ownChange (filterOff), settleWrites, closeEditor, hostSets (active, 1), hostSets (active, 0) }, active, 0, 0 },
        { "cutoff 500 -> 9000 -> 500",
          { openEditor, ownChange (cutoff500), settleWrites, hostSets (cutoff, 9000), hostSets (cutoff, 500) }, cutoff, 500, 500 },
        { "editor closed: own change stands, the host does not know",
          { ownChange (cutoff80) }, cutoff, 80, NAN },
        { "editor closed: own change, then the host changes",
          { ownChange (cutoff80), hostSets (cutoff, 3000) }, cutoff, 3000, 3000 },
        { "editor closed: host away and back around an own change",
          { hostSets (cutoff, 3000), ownChange (cutoff80), hostSets (cutoff, 5000), hostSets (cutoff, 3000) }, cutoff, 3000, 3000 },
        { "own change with the editor closed reaches the host when it opens",
          { ownChange (cutoff80), openEditor, settleWrites }, cutoff, 80, 80 },
        { "the knob moved on before its first write came back",
          { openEditor, ownChange (cutoff500), ownChange (cutoff9000), feedOne, feedOne, settleWrites }, cutoff, 9000, 9000 },
        { "a write that comes back after the editor closed",
          { openEditor, ownChange (cutoff500), closeEditor, settleWrites, hostSets (cutoff, 9000), hostSets (cutoff, 500) },
          cutoff, 500, 500 },
        { "reload: own change the host never knew (MIDI with the editor closed)",
          { ownChange (cutoff80), reload }, cutoff, 80, NAN },
        { "reload: own change over a value the host had set (MIDI with the editor closed)",
          { hostSets (cutoff, 5000), ownChange (cutoff80), reload }, cutoff, 80, 5000 },
        { "reload: own change the host knew",
          { openEditor, ownChange (cutoff80), settleWrites, reload }, cutoff, 80, 80 },
        { "reload: the editor's write reached the port, no cycle before saving",
          { openEditor, ownChange (cutoff500), closeEditor, Step { Step::feedNoCycle }, reload }, cutoff, 500, 500 },
        { "reload: the host changed the port after the plug-in last saw it",
          { ownChange (cutoff80), hostSetsNoCycle (cutoff, 3000), reload }, cutoff, 3000, 3000 },
        { "reload twice, then the host changes",
          { ownChange (cutoff80), reload, reload, hostSets (cutoff, 3000) }, cutoff, 3000, 3000 },
        { "reload: own switch-off, then host on and off",
          { ownChange (filterOff), reload, hostSets (active, 1), hostSets (active, 0) }, active, 0, 0 },
    };

    // Every row runs in both restore orders, because a host may set the ports before or after the
    // state and the result must be the same.
    for (const bool portsFirst : { true, false })
    {
        for (const auto& sequence : table)
        {
            SCOPED_TRACE (std::string (sequence.name) + (portsFirst ? " (ports set before the state)" : " (state before the ports)"));
            auto host = makeHost();
            // Lets the plug-in see the ports at their defaults once, so that later values count as
            // changes from a known start.
            host->block();

            for (const auto& step : sequence.steps)
            {
                switch (step.kind)
                {
                    case Step::own:      own (*host, step.program); break;
                    // Waiting editor writes go in first, so the host's value is the newest one in
                    // the port. The block runs without feedback, so whatever the editor writes
                    // afterwards stays queued.
                    case Step::hostSets: host->applyEditorWrites(); host->port (step.program.id) = step.value; host->block (256, false); break;
                    case Step::hostSetsNoCycle: host->applyEditorWrites(); host->port (step.program.id) = step.value; break;
                    case Step::open:     ASSERT_TRUE (host->openEditor()); host->idle(); break;
                    case Step::close:    host->closeEditor(); break;
                    case Step::settle:   settle (*host); break;
                    // Feeds back a single write and runs a cycle. In the row where the knob moves
                    // on, the port first returns to 500 while the plug-in already plays 9000, and
                    // that late echo must not pull it back.
                    case Step::feedOne:  host->applyEditorWrites (1); host->block (256, false); break;
                    // The port changes but no cycle follows, so a reload after this saves a port
                    // value that the plug-in has not processed.
                    case Step::feedNoCycle: host->applyEditorWrites(); break;
                    case Step::reload:
                    {
                        // No block runs before saving. In the row that sets 3000 without a cycle,
                        // the session holds the port at 3000 beside a plug-in that was last set to
                        // 80, and 3000 has to win after loading.
                        const auto session = host->saveSession();
                        // The new host is built before the old one is destroyed, so two instances
                        // exist for a moment. The new one starts without an editor and with no
                        // queued writes.
                        host = makeHost();
                        ASSERT_TRUE (host->loadSession (session, portsFirst));
                        break;
                    }
                }
            }

            // A last cycle, so a port value set without one, or just loaded, is processed before
            // the checks. Queued editor writes are left out, as they would alter the port being
            // checked.
            host->block (256, false);
            // NAN marks rows where the host was never told of a change; it cannot be found by
            // comparing, hence isnan.
            const auto shows = std::isnan (sequence.shows) ? host->defaultOf (sequence.id) : sequence.shows;
            EXPECT_EQ (host->plays (sequence.id), sequence.plays);
            EXPECT_EQ (host->port (sequence.id), shows);

            // What is saved is what plays: a reload changes nothing.
            const auto session = host->saveSession();
            // Saves and reopens once more, in the same order as before, and expects the same two
            // values. This catches a state that plays correctly but is saved wrongly.
            host = makeHost();
            ASSERT_TRUE (host->loadSession (session, portsFirst));
            host->block();
            EXPECT_EQ (host->plays (sequence.id), sequence.plays) << "after reopening";
            EXPECT_EQ (host->port (sequence.id), shows) << "after reopening";
        }
    }
}

//==============================================================================
TEST_F (Lv2Ports, StateCallsOnAnotherThreadDoNotWaitForTheEditorsIdle)
{
    // One instance has an open editor whose idle will be withheld, the other has none, so both
    // kinds of state call are covered.
    auto withEditor = makeHost();
    auto other = makeHost();
    ASSERT_TRUE (withEditor->openEditor());
    withEditor->idle();
    // Gives the second instance a value other than its default, so the check after the jobs shows
    // that saving and restoring preserved it.
    own (*other, cutoff80);

    // The host stops calling idle (its UI thread is busy, or gone); a worker saves
    // and restores both instances, and creates and deletes a third.
    const std::function<bool()> jobs[] = {
        [&] { auto props = withEditor->saveProperties(); return withEditor->restoreProperties (props) == LV2_STATE_SUCCESS; },
        [&] { auto props = other->saveProperties(); return other->restoreProperties (props) == LV2_STATE_SUCCESS; },
        [&] { auto third = makeHost(); third->block(); return third->ok() && ! third->document().empty(); },
    };
    for (const auto& job : jobs)
    {
        // The async policy forces a real thread; a deferred job would not start until get() and
        // would prove nothing about waiting.
        auto work = std::async (std::launch::async, job);
        const bool done = work.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
        EXPECT_TRUE (done) << "still waiting after 10 s without idle";
        // If a job is stuck waiting for the editor, idle is called now to let it finish. Otherwise
        // get() would block and the test would hang rather than report the failure noted above.
        while (work.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
            withEditor->idle();
        EXPECT_TRUE (work.get());
    }
    EXPECT_EQ (other->plays (cutoff), 80.0f);

    // The host's UI thread keeps calling idle meanwhile: neither side waits for good.
    std::atomic<bool> stop { false };
    // The worker saves and restores 30 times while this thread calls idle without pause, so the
    // two sides meet at many different moments.
    auto work = std::async (std::launch::async, [&]
    {
        for (int i = 0; i < 30; ++i)
        {
            auto props = withEditor->saveProperties();
            withEditor->restoreProperties (props);
        }
        stop = true;
    });
    // The deadline ends the idle loop after 30 s even if the worker never finishes, so the
    // expectation below can record it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (! stop && std::chrono::steady_clock::now() < deadline)
        withEditor->idle();
    EXPECT_TRUE (stop.load());
    work.wait();
    withEditor->idle();
}

//==============================================================================
TEST_F (Lv2Ports, LatencyPortIsTheDryPathsDelayFreewheelingOrNot)
{
    struct Case { int playback, render; bool freewheeling; };
    // The two qualities differ in most rows, so reporting the delay of the one not in use can show
    // up as a mismatch, with and without freewheeling.
    const Case cases[] = { { 2, 16, true }, { 2, 16, false }, { 16, 2, true }, { 4, 0, true }, { 8, 8, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("playback " + std::to_string (c.playback) + "X, render " + std::to_string (c.render)
                      + (c.freewheeling ? ", freewheeling" : ", real time"));
        auto host = makeHost();
        host->block();

        // The qualities are instance state: set through a restored document.
        auto props = host->saveProperties();
        // A reference into props, so replacing the text further down changes what is restored.
        // at() throws if the plug-in saved no document.
        auto& text = props.values.at (host->urids.map ((pluginUri() + ":StateString").c_str()));
        auto xml = vorlane::lv2host::documentOf (vorlane::lv2host::fromJuceBase64 (text.bytes.c_str()));
        for (const auto& [name, value] : { std::pair { "Quality_Playback", c.playback }, { "Quality_Render", c.render } })
        {
            const auto at = xml.find (name + std::string ("=\""));
            ASSERT_NE (at, std::string::npos) << xml;
            // The search for the closing quote starts at the first character of the value, past
            // the name and the two characters =". For Quality_Playback="4" that is 16 + 2 = 18
            // characters in, the quote is at 19, and 20 characters are replaced.
            const auto end = xml.find ('"', at + std::strlen (name) + 2);
            xml.replace (at, end - at + 1, name + std::string ("=\"") + std::to_string (value) + "\"");
        }
        // The zero byte is appended because the size of an atom:String includes its terminator.
        text.bytes = vorlane::lv2host::toJuceBase64 (vorlane::lv2host::blockOf (xml)) + '\0';
        ASSERT_EQ (host->restoreProperties (props), LV2_STATE_SUCCESS);

        // All dry: the output is the input, delayed by the dry path.
        host->port ("dry_wet") = 0.0f;
        host->port ("freeWheeling") = c.freewheeling ? 1.0f : 0.0f;
        // Forty blocks of 256 are 10240 frames of silence, which gives the new quality and the dry
        // setting time to settle before the impulse.
        for (int i = 0; i < 40; ++i)
            host->block();

        // A single 1.0 at frame 10 of both channels. Assigning 256 samples, the buffer's own
        // length, keeps its storage, so the plug-in's port still points at it.
        for (int ch = 0; ch < 2; ++ch)
            host->input (ch).assign (256, 0.0f), host->input (ch)[10] = 1.0f;
        host->block();
        // Read directly after the block that carried the impulse, so the reported delay and the
        // measured one belong to the same cycle.
        const auto reported = host->port ("latency");
        int peak = 0;
        // Finds the largest magnitude, keeping the earliest on a tie. A peak at frame 42 would
        // mean a delay of 32; since the search covers this block only, delays up to 245 frames can
        // be measured.
        for (int i = 0; i < 256; ++i)
            if (std::abs (host->output (0)[(size_t) i]) > std::abs (host->output (0)[(size_t) peak]))
                peak = i;
        // Silence would leave the peak at frame 0 and give a meaningless delay, so a real impulse
        // is required first.
        EXPECT_GT (std::abs (host->output (0)[(size_t) peak]), 0.5f);
        EXPECT_EQ (reported, (float) (peak - 10));
    }
}

//==============================================================================
TEST_F (Lv2Ports, DamagedSessionValuesAndMessagesAreHarmless)
{
    auto host = makeHost();
    host->block();
    // No editor is open, so the host's port keeps its default while the plug-in plays 500. That
    // 500 is the value each damaged restore below has to leave in place.
    own (*host, cutoff500);
    const auto good = host->saveProperties();
    const auto stateKey = host->urids.map ((pluginUri() + ":StateString").c_str());
    const auto recordKey = host->urids.map ((pluginUri() + ":PortValues").c_str());
    const auto programKey = host->urids.map ((pluginUri() + ":Program").c_str());
    const auto atom = [&host] (const char* type) { return host->urids.map ((std::string (LV2_ATOM_PREFIX) + type).c_str()); };

    // Builds the bytes of an atom:Vector: the child size and type, then the floats, less cut bytes
    // at the end. The header is written as given, so it can claim doubles over float data.
    const auto vector = [&] (uint32_t childSize, uint32_t childType, std::vector<float> values, size_t cut = 0)
    {
        std::string bytes (sizeof (LV2_Atom_Vector_Body), '\0');
        const LV2_Atom_Vector_Body body { childSize, childType };
        std::memcpy (bytes.data(), &body, sizeof (body));
        bytes.append (reinterpret_cast<const char*> (values.data()), values.size() * sizeof (float));
        return bytes.substr (0, bytes.size() - cut);
    };
    const auto goodRecord = good.values.at (recordKey).bytes;
    // The number of values is worked out from the real record, its size less the header, divided
    // by four. The NaN and infinite records therefore have the right length, and only their
    // contents are wrong.
    std::vector<float> nans ((goodRecord.size() - sizeof (LV2_Atom_Vector_Body)) / sizeof (float), NAN);
    std::vector<float> infs (nans.size(), INFINITY);

    // One property to replace, with its new bytes and type. Strings are built with an explicit
    // length to include the terminator: "-1.AAAA" has 7 characters and is given as 8 bytes. The
    // row named not terminated omits the length and so the zero.
    struct Damage { const char* name; LV2_URID key; std::string bytes; LV2_URID type; };
    const Damage damages[] = {
        { "negative size", stateKey, std::string ("-1.AAAA", 8), atom ("String") },
        { "size beyond the characters", stateKey, std::string ("1000000.AAAA", 13), atom ("String") },
        { "size past 32 bits", stateKey, std::string ("99999999999.AAAA", 17), atom ("String") },
        { "no size", stateKey, std::string (".AAAA", 6), atom ("String") },
        { "no dot", stateKey, std::string ("AAAA", 5), atom ("String") },
        { "empty", stateKey, std::string ("", 1), atom ("String") },
        { "no bytes at all", stateKey, std::string(), atom ("String") },
        { "not terminated", stateKey, std::string ("3.AAAA"), atom ("String") },
        { "outside the alphabet", stateKey, std::string ("3.A%AA", 7), atom ("String") },
        { "not ASCII", stateKey, std::string ("3.A\xc3\xa9" "A", 7), atom ("String") },
        { "a number for the string", stateKey, std::string (4, '\x7f'), atom ("Int") },
        { "program out of range", programKey, std::string ("\x05\x00\x00\x00", 4), atom ("Int") },
        { "program negative", programKey, std::string ("\xff\xff\xff\xff", 4), atom ("Int") },
        { "program too short", programKey, std::string ("\x00\x00", 2), atom ("Int") },
        { "record: NaN", recordKey, vector (4, atom ("Float"), nans), atom ("Vector") },
        { "record: infinite", recordKey, vector (4, atom ("Float"), infs), atom ("Vector") },
        { "record: cut short", recordKey, goodRecord.substr (0, goodRecord.size() - 3), atom ("Vector") },
        { "record: shorter than its header", recordKey, goodRecord.substr (0, 5), atom ("Vector") },
        { "record: doubles", recordKey, vector (8, atom ("Double"), nans), atom ("Vector") },
        { "record: one value", recordKey, vector (4, atom ("Float"), { 1.0f }), atom ("Vector") },
        { "record: a string", recordKey, std::string ("1 2 3", 6), atom ("String") },
    };

    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.name);
        // Starts from the undamaged properties each time, so one fault is tested at a time,
        // although the same instance runs through all of them.
        auto props = good;
        props.values[damage.key] = { damage.bytes, damage.type, 0 };
        // With the document removed, a good document cannot cover up for the damaged program
        // number.
        if (damage.key == programKey)
            props.values.erase (stateKey);
        // The returned status is not checked: the plug-in may refuse the state or skip the bad
        // part, and what it plays and saves afterwards decides.
        host->restoreProperties (props);
        host->block();

        const auto xml = host->document();
        ASSERT_FALSE (xml.empty());
        // Looks for the text a non-finite number would leave in a saved value, in any parameter of
        // the document.
        for (const char* notANumber : { "value=\"nan", "value=\"inf", "value=\"-inf" })
            EXPECT_EQ (xml.find (notANumber), std::string::npos) << xml;
        EXPECT_EQ (host->plays (cutoff), 500.0f) << "the state kept (the port unchanged)";
    }

    // patch:Set (the plug-in does not advertise properties, but takes the message):
    // never a value the parameter cannot hold.
    const std::pair<float, float> sets[] = { { NAN, 500.0f }, { INFINITY, 11000.0f }, { 1e30f, 11000.0f },
                                             { -INFINITY, 80.0f }, { -1e30f, 80.0f }, { 440.0f, 440.0f } };
    // NaN must leave the 500 in place, infinities and huge values must end at the limits 80 and
    // 11000, and 440 must be taken as sent.
    for (const auto& [sent, expected] : sets)
    {
        SCOPED_TRACE ("patch:Set " + std::to_string (sent));
        auto props = good;
        // Puts the cutoff back to 500 before each message, since the NaN row expects that value
        // and not what an earlier message left.
        host->restoreProperties (props);
        // A parameter's property URI is the plug-in's URI, a colon and the id. The message is only
        // queued here and reaches the plug-in in the next block.
        host->patchSet (pluginUri() + ":" + cutoff, sent);
        host->block();
        const auto played = host->plays (cutoff);
        EXPECT_TRUE (std::isfinite (played));
        // The tolerance grows with the value: 0.11 at 11000 and 0.0008 at 80, room for rounding in
        // the stored value but not for a wrong limit.
        EXPECT_NEAR (played, expected, expected * 1e-5f);
    }
}

} // namespace
