// A bounded, deterministic mutation loop over small gig, rackspace and block
// documents: every damaged document must give an error or load, never crash.

#include "../EngineTestEnvironment.h"
#include "TempFolder.h"
#include "base/DialogService.h"
#include "base/XmlFileReader.h"
#include "engine/ProcessorLayoutXml.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/StateCompression.h"
#include "plugins/KVPluginDescription.h"
#include "scripthost/GigScript.h"

#include <gtest/gtest.h>

namespace
{
    /** The seed documents: a rackspace of internal blocks and a gig that holds it. */
    juce::String makeSeedRackspace (kvtest::EngineTestEnvironment& env, bool plainState)
    {
        RackSpace& r = *env.gig->getRackspace (env.gig->addNewRackspace ("Seed", true));
        const auto mixer = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Audio Mixer (4ch)"));
        const auto gain = (juce::uint32) r.addPlugin (kvtest::internalDescription ("Gain Control (mono)"));
        r.addConnection (r.getState().getAudioInputNodeId(), 0, gain, 0);
        r.addConnection (gain, 0, mixer, 0);
        r.addConnection (mixer, 0, r.getState().getAudioOutputNodeId(), 0);
        r.blockNames().setNodeHandleName (mixer, "mix");
        r.variations().addVariation ("Two");
        r.getScriptOwner().setSource ("var a : integer\n");
        auto xml = r.createXml (plainState);
        xml->setAttribute ("version", 4.2);
        xml->setAttribute ("globalStereoCount", 2);
        return xml->toString();
    }

    /** One mutation of a document's bytes, chosen by the random generator. The bytes
        need not stay UTF-8: the readers must refuse what is not. */
    std::string mutate (const std::string& text, juce::Random& random)
    {
        static const char* const values[] = { "-1", "0", "2147483647", "-2147483648", "99999999999999999999", "1e308",
                                              "nan", "inf", "", "abc", "4096", "12.", "0.5" };
        auto s = text;
        auto pick = [&random] (size_t size) { return (size_t) random.nextInt ((int) juce::jmax ((size_t) 1, size)); };

        auto replaceAll = [&s] (const std::string& from, const std::string& to)
        {
            for (size_t at = s.find (from); at != std::string::npos; at = s.find (from, at + to.size()))
                s.replace (at, from.size(), to);
        };

        switch (random.nextInt (9))
        {
            case 0:   // cut short
                s.resize (pick (s.size()));
                break;

            case 1:   // flip bytes
                for (int i = 0, n = 1 + random.nextInt (8); i < n && ! s.empty(); ++i)
                    s[pick (s.size())] = (char) random.nextInt (256);
                break;

            case 2:   // replace an attribute value
            case 3:
            {
                const auto quote = s.find ("=\"", pick (s.size()));
                if (quote == std::string::npos) break;
                const auto end = s.find ('"', quote + 2);
                if (end == std::string::npos) break;
                s.replace (quote + 2, end - quote - 2, values[random.nextInt (juce::numElementsInArray (values))]);
                break;
            }

            case 4:   // damage a state (base-64 text) in the middle
            {
                const auto dot = s.find ('.', pick (s.size()));
                if (dot == std::string::npos) break;
                const auto from = juce::jmin (s.size(), dot + 1 + (size_t) random.nextInt (40));
                s.erase (from, (size_t) random.nextInt (40));
                break;
            }

            case 5:   // drop or duplicate a line
            case 6:
            {
                const auto start = s.rfind ('\n', pick (s.size()));
                const auto lineStart = start == std::string::npos ? 0 : start + 1;
                auto lineEnd = s.find ('\n', lineStart);
                if (lineEnd == std::string::npos) lineEnd = s.size();
                const auto line = s.substr (lineStart, lineEnd - lineStart + 1);
                if (random.nextBool()) s.erase (lineStart, line.size()); else s.insert (lineStart, line);
                break;
            }

            case 7:   // a state count that claims more bytes than there are
                replaceAll ("PROCESSORSTATEZ>", "PROCESSORSTATEZ>99999999.");
                break;

            default:  // the root renamed, or a foreign element inside
                if (random.nextBool()) replaceAll ("RACKSPACE", "RACKSPAC");
                else replaceAll ("<CONNECTION", "<UNKNOWN a=\"1\"/><CONNECTION");
                break;
        }

        return s;
    }

    std::string mutateRepeatedly (const juce::String& seed, juce::Random& random)
    {
        auto s = seed.toStdString();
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
    env.attachGigParts (nullptr, &script);
    DialogService::ScopedHandler boxes (1);   // "No" to every question

    const juce::String seeds[] = { makeSeedRackspace (env, false), makeSeedRackspace (env, true) };
    juce::Random random (20240611);   // deterministic: a failure reproduces

    // Block elements, descriptions, layouts and the connection scan: many quick rounds.
    RackSpace target (env.context(), "Target");   // outside the gig's list, which the gig loads replace
    const auto deadline = juce::Time::getMillisecondCounter() + 2500;
    int rounds = 0;

    for (; rounds < 3000 && juce::Time::getMillisecondCounter() < deadline; ++rounds)
    {
        const auto bytes = mutateRepeatedly (seeds[rounds % 2], random);
        juce::String text;

        if (! textFromUtf8Bytes (bytes.data(), bytes.size(), text))
            continue;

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

            if (target.getGraph()->getNumNodes() > 40)
                target.removeAllPlugins (true);
        }
    }

    EXPECT_GT (rounds, 0);

    // Whole rackspace files and gig files: fewer rounds, as each load settles its
    // plug-ins for a moment.
    const auto gigSeed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VANTOR activeRackSpace=\"0\" gbpm=\"120.0\" version=\"4.2\">\n"
                         "<SCRIPT_CONTENT>var g : integer</SCRIPT_CONTENT>\n" + seeds[0].fromFirstOccurrenceOf ("?>", false, false)
                         + "\n</VANTOR>\n";

    for (int i = 0; i < 8; ++i)
    {
        const auto rackspaceFile = folder / "fuzz.rackspace";
        const auto rackspaceBytes = mutateRepeatedly (seeds[i % 2], random);
        rackspaceFile.replaceWithData (rackspaceBytes.data(), rackspaceBytes.size());
        const auto result = target.loadDocument (rackspaceFile);
        EXPECT_TRUE (result.wasOk() || result.getErrorMessage().startsWith ("Not a valid Rack Space file"));

        const auto gigFile = folder / "fuzz.gig";
        const auto gigBytes = mutateRepeatedly (gigSeed, random);
        gigFile.replaceWithData (gigBytes.data(), gigBytes.size());
        const auto gigResult = env.gig->openGigFile (gigFile);
        EXPECT_TRUE (gigResult.wasOk() || gigResult.getErrorMessage().startsWith ("Not a valid Gig file")) << gigResult.getErrorMessage();
        EXPECT_FALSE (env.gig->loadingGig.load());
        EXPECT_FLOAT_EQ (env.context().state().masterGain.load(), 1.0f);
    }

    env.gig->deleteAllRackspaces (true);
    env.gig->deleteGlobalRackspace();
    env.attachGigParts (nullptr, nullptr);
}
