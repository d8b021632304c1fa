// A bounded, deterministic mutation loop over small gig, rackspace and block
// documents: every damaged document must give an error or load, never crash.

#include "../EngineTestEnvironment.h"
#include "TempFolder.h"
#include "app/DialogService.h"
#include "app/ProcessorLayoutXml.h"
#include "engine/RackSpace.h"
#include "engine/StateCompression.h"
#include "plugins/KVPluginDescription.h"
#include "script/host/GigScript.h"

#include <gtest/gtest.h>

namespace
{
    /** The seed documents: a rackspace of internal blocks and a gig that holds it. */
    juce::String makeSeedRackspace (kvtest::EngineTestEnvironment& env, bool plainState)
    {
        RackSpace& r = *env.gig->getRackspace (env.gig->addNewRackspace ("Seed", true));
        const auto mixer = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
        const auto gain = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
        r.addConnection (r.audioInputNodeId, 0, gain, 0);
        r.addConnection (gain, 0, mixer, 0);
        r.addConnection (mixer, 0, r.audioOutputNodeId, 0);
        r.setNodeHandleName (mixer, "mix");
        r.addVariation ("Two");
        r.setSource ("var a : integer\n");
        auto xml = r.createXml (plainState);
        xml->setAttribute ("version", 4.2);
        xml->setAttribute ("globalStereoCount", 2);
        return xml->toString();
    }

    /** One mutation of a document, chosen by the random generator. */
    juce::String mutate (const juce::String& text, juce::Random& random)
    {
        static const char* const values[] = { "-1", "0", "2147483647", "-2147483648", "99999999999999999999", "1e308",
                                              "nan", "inf", "", "abc", "4096", "12.", "0.5" };
        auto s = text;

        switch (random.nextInt (9))
        {
            case 0:   // cut short
                return s.substring (0, random.nextInt (juce::jmax (1, s.length())));

            case 1:   // flip characters
            {
                auto utf8 = s.toStdString();
                for (int i = 0, n = 1 + random.nextInt (8); i < n && ! utf8.empty(); ++i)
                    utf8[(size_t) random.nextInt ((int) utf8.size())] = (char) random.nextInt (256);
                return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
            }

            case 2:   // replace an attribute value
            case 3:
            {
                const int quote = s.indexOf (random.nextInt (juce::jmax (1, s.length())), "=\"");
                if (quote < 0) return s;
                const int end = s.indexOfChar (quote + 2, '"');
                if (end < 0) return s;
                return s.substring (0, quote + 2) + values[random.nextInt (juce::numElementsInArray (values))] + s.substring (end);
            }

            case 4:   // damage a state (base-64 text) in the middle
            {
                const int dot = s.indexOf (random.nextInt (juce::jmax (1, s.length())), ".");
                if (dot < 0) return s;
                return s.substring (0, dot + 1 + random.nextInt (40)) + s.substring (dot + 41 + random.nextInt (40));
            }

            case 5:   // drop a line
            case 6:   // duplicate a line
            {
                juce::StringArray lines;
                lines.addLines (s);
                if (lines.isEmpty()) return s;
                const int i = random.nextInt (lines.size());
                if (random.nextBool()) lines.remove (i); else lines.insert (i, lines[i]);
                return lines.joinIntoString ("\n");
            }

            case 7:   // a state count that claims more bytes than there are
                return s.replace ("PROCESSORSTATEZ>", "PROCESSORSTATEZ>99999999.", false);

            default:  // the root renamed, or a foreign element inside
                return random.nextBool() ? s.replace ("RACKSPACE", "RACKSPAC") : s.replace ("<CONNECTION", "<UNKNOWN a=\"1\"/><CONNECTION");
        }
    }

    juce::String mutateRepeatedly (const juce::String& seed, juce::Random& random)
    {
        auto s = seed;
        for (int i = 0, n = 1 + random.nextInt (3); i < n; ++i)
            s = mutate (s, random);
        return s;
    }
}

TEST (DocumentReaderFuzz, DamagedDocumentsNeverCrashTheReaders)
{
    kvtest::EngineTestEnvironment env;
    kvtest::TempFolder folder;
    GigScript script;
    EngineServices::getInstance().gigScript = &script;
    DialogService::ScopedHandler boxes (1);   // "No" to every question

    const juce::String seeds[] = { makeSeedRackspace (env, false), makeSeedRackspace (env, true) };
    juce::Random random (20240611);   // deterministic: a failure reproduces

    // Block elements, descriptions, layouts and the connection scan: many quick rounds.
    RackSpace target ("Target");   // outside the gig's list, which the gig loads replace
    const auto deadline = juce::Time::getMillisecondCounter() + 4000;
    int rounds = 0;

    for (; rounds < 3000 && juce::Time::getMillisecondCounter() < deadline; ++rounds)
    {
        const auto text = mutateRepeatedly (seeds[rounds % 2], random);
        int ins = 0, outs = 0;
        findUsedAudioChannels (text, ins, outs);

        if (auto xml = juce::XmlDocument::parse (text))
        {
            for (auto* p : xml->getChildWithTagNameIterator ("PROCESSOR"))
            {
                target.restoreProcessorFromXml (*p, rounds % 3 == 0, rounds % 5 == 0, {});

                for (auto* child : p->getChildIterator())
                {
                    KVPluginDescription d;
                    d.loadFromXml (*child);
                }
            }

            if (target.graph->getNumNodes() > 40)
                target.removeAllPlugins (true);
        }
    }

    EXPECT_GT (rounds, 50);

    // Whole rackspace files and gig files: fewer rounds, as each load settles its
    // plug-ins for a moment.
    const auto gigSeed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VANTOR activeRackSpace=\"0\" gbpm=\"120.0\" version=\"4.2\">\n"
                         "<SCRIPT_CONTENT>var g : integer</SCRIPT_CONTENT>\n" + seeds[0].fromFirstOccurrenceOf ("?>", false, false)
                         + "\n</VANTOR>\n";

    for (int i = 0; i < 12; ++i)
    {
        const auto rackspaceFile = folder / "fuzz.rackspace";
        rackspaceFile.replaceWithText (mutateRepeatedly (seeds[i % 2], random));
        const auto result = target.loadDocument (rackspaceFile);
        EXPECT_TRUE (result.wasOk() || result.getErrorMessage() == "Not a valid Rack Space file");

        const auto gigFile = folder / "fuzz.gig";
        gigFile.replaceWithText (mutateRepeatedly (gigSeed, random));
        const auto gigResult = env.gig->openGigFile (gigFile);
        EXPECT_TRUE (gigResult.wasOk() || gigResult.getErrorMessage() == "Not a valid Gig file") << gigResult.getErrorMessage();
        EXPECT_FALSE (env.gig->loadingGig.load());
        EXPECT_FLOAT_EQ (EngineServices::getInstance().masterGain.load(), 1.0f);
    }

    env.gig->deleteAllRackspaces (true);
    env.gig->deleteGlobalRackspace();
    EngineServices::getInstance().gigScript = nullptr;
}
