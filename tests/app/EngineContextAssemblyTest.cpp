// Start-up builds the engine context from its pieces: a piece left out stops it with a
// box (and a log line) naming the piece, never a context with a silent null in it.
#include "app/LayerWiring.h"
#include "base/DialogService.h"
#include "engine/GigManager.h"
#include "engine/GigSetlists.h"
#include "scripthost/GigScript.h"

#include "TestEngineContext.h"

#include <gtest/gtest.h>

#include <functional>

// Nulls one piece per case and expects no context and exactly one warning box. The run with all
// pieces at the end shows that the refusals come from the missing piece alone.
TEST (EngineContextAssembly, AMissingPieceStopsStartUpWithABoxNamingIt)
{
    kvtest::TestEngineContext engine;

    struct Case
    {
        // The name the box must show in quotes; it matches the member that leaveOut nulls.
        const char* piece;
        std::function<void (EngineContext::Pieces&)> leaveOut;
    };

    const Case cases[] = {
        { "midiPorts",         [] (EngineContext::Pieces& p) { p.midiPorts = nullptr; } },
        { "host",              [] (EngineContext::Pieces& p) { p.host = nullptr; } },
        { "attachments",       [] (EngineContext::Pieces& p) { p.attachments = nullptr; } },
        { "callbackHub",       [] (EngineContext::Pieces& p) { p.callbackHub = nullptr; } },
        { "parameterFeedback", [] (EngineContext::Pieces& p) { p.parameterFeedback = nullptr; } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.piece);
        // Made anew for each case, so the piece nulled in the round before is back.
        auto pieces = engine.makePieces();
        c.leaveOut (pieces);

        // Lives for one round of the loop, so the count below covers this case's box only.
        const DialogService::ScopedHandler boxes (0);
        EXPECT_EQ (assembleEngineContext (pieces), nullptr);
        // An ASSERT, because the next lines read element 0.
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].icon, DialogService::Icon::warning);
        // With the quotes included, a short name such as "host" cannot match by chance inside
        // another word of the message.
        EXPECT_TRUE (boxes.getRequests()[0].message.contains ("\"" + juce::String (c.piece) + "\""))
            << boxes.getRequests()[0].message;
    }

    // All pieces: a context and no box.
    const DialogService::ScopedHandler boxes (0);
    EXPECT_NE (assembleEngineContext (engine.makePieces()), nullptr);
    EXPECT_TRUE (boxes.getRequests().empty());
}

// A context assembled from its pieces is not complete yet: the gig manager, setlists and script
// follow through attachGig. The same context is checked before and after that call.
TEST (EngineContextAssembly, StartUpStopsUntilTheGigsPartsAreAttached)
{
    kvtest::TestEngineContext engine;
    auto context = assembleEngineContext (engine.makePieces());
    ASSERT_NE (context, nullptr);

    {
        // The block ends this handler before the second one below is created, so that one starts
        // without requests.
        const DialogService::ScopedHandler boxes (0);
        EXPECT_FALSE (checkEngineContextComplete (*context));
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_TRUE (boxes.getRequests()[0].message.contains ("\"gig\"")) << boxes.getRequests()[0].message;
    }

    struct NoSetlists : GigSetlists
    {
        std::unique_ptr<juce::XmlElement> createXml() const override   { return {}; }
        void restoreFromXml (const juce::XmlElement&) override          {}
        void reset() override                                           {}
    } setlists;
    GigScript script;
    // GigManager's constructor takes the context, so the context has to exist first and the gig
    // can only be attached afterwards.
    GigManager gig (*context);
    context->attachGig (gig, setlists, script);

    const DialogService::ScopedHandler boxes (0);
    EXPECT_TRUE (checkEngineContextComplete (*context));
    EXPECT_TRUE (boxes.getRequests().empty());
}

TEST (EngineContextAssembly, SetlistsDetachedAtShutDownAreFoundNoMore)
{
    kvtest::TestEngineContext engine;
    auto context = assembleEngineContext (engine.makePieces());
    ASSERT_NE (context, nullptr);

    struct NoSetlists : GigSetlists
    {
        std::unique_ptr<juce::XmlElement> createXml() const override   { return {}; }
        void restoreFromXml (const juce::XmlElement&) override          {}
        void reset() override                                           {}
    };
    // Held on the heap so that the test can delete the setlists while the context lives on.
    auto setlists = std::make_unique<NoSetlists>();
    context->attachSetlists (*setlists);
    EXPECT_EQ (context->findSetlists(), setlists.get());

    // Shut-down lets go of them before they are deleted: nothing reaches a deleted
    // object, and asking for them names what is missing.
    context->detachSetlists();
    setlists.reset();
    // The two ways to ask differ once nothing is attached: findSetlists returns null, while
    // getSetlists throws MissingPiece.
    EXPECT_EQ (context->findSetlists(), nullptr);
    try
    {
        context->getSetlists();
        // Reached only if getSetlists returns without throwing; without this line the test would
        // then pass unnoticed.
        ADD_FAILURE() << "getSetlists() answered after the setlists were detached";
    }
    catch (const EngineContext::MissingPiece& e)
    {
        EXPECT_NE (juce::String (e.what()).indexOf ("setlists"), -1) << e.what();
    }
}
