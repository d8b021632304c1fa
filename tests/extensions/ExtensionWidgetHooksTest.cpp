// The widget events the example extension hears: it listens to the handle
// "exampleKnob", and a knob taking that handle, moving, being captioned and giving the
// handle up again reaches it on the message thread; a quiet caption, a gig that is
// loading and a knob with another handle do not.
#include "extensions/ExternalAPI.h"

#include "../widgets/PanelEditingFixture.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "engine/GigManager.h"
#include "extensions/ExtensionLibraryCatalogue.h"
#include "MessagePump.h"

namespace
{
struct ExtensionWidgetHooks : kvtest::PanelEditingFixture
{
    juce::TemporaryFile folderHolder, logHolder;
    juce::File folder, log;

    void SetUp() override
    {
        PanelEditingFixture::SetUp();
        getAppProperties().getPropertiesFile()->clear();
        ExtensionLibraryCatalogue::getDefaultFile().deleteFile();
        folder = folderHolder.getFile();
        folder.createDirectory();
        log = logHolder.getFile();
        setenv ("KV_EXAMPLE_LOG", log.getFullPathName().toRawUTF8(), 1);

        const auto built = juce::File (KV_TEST_EXTENSIONS_DIR).getChildFile ("KVExampleExtension").getChildFile ("KVExampleExtension.so");
        ASSERT_TRUE (built.copyFileTo (folder.getChildFile ("KVExampleExtension.so")));
        DialogService::ScopedHandler yes (0);
        ExternalAPI::initialise (env.context(), true, folder.getFullPathName());
        kvtest::pump (30);
        ASSERT_EQ (ExternalAPI::getInstanceIfExists()->getNumLoadedLibraries(), 1);
    }

    void TearDown() override
    {
        ExternalAPI::shutdown();
        kvtest::pump (20);
        folder.deleteRecursively();
        unsetenv ("KV_EXAMPLE_LOG");
        getAppProperties().getPropertiesFile()->clear();
        ExtensionLibraryCatalogue::getDefaultFile().deleteFile();
        PanelEditingFixture::TearDown();
    }

    /** The widget lines the extension wrote, in order, once the posted events ran. */
    juce::StringArray widgetLines()
    {
        kvtest::pump (30);
        juce::StringArray lines, widget;
        lines.addLines (log.loadFileAsString());
        for (auto& line : lines)
            if (line.startsWith ("widget"))
                widget.add (line);
        return widget;
    }
};
} // namespace

TEST_F (ExtensionWidgetHooks, AKnobWithTheHandleItListensToIsHeardAndOthersAreNot)
{
    auto& knob = knobAt (10, 10);
    auto& other = knobAt (120, 10);
    ASSERT_TRUE (other.binding().setHandle ("someoneElse"));
    other.setValue (0.75f);
    EXPECT_TRUE (widgetLines().isEmpty()) << widgetLines().joinIntoString ("|");

    // The knob takes the handle (state 0), moves, is captioned loudly and quietly.
    ASSERT_TRUE (knob.binding().setHandle ("exampleKnob"));
    knob.setValue (0.25f);
    knob.setCaption ("Lead", false, false);
    knob.setCaption ("Quiet", false, true);
    EXPECT_EQ (widgetLines().joinIntoString ("|"), "widgetstate exampleKnob 0|widgetvalue exampleKnob 0.250|widgetcaption exampleKnob Lead");

    // While a gig loads, values are not reported.
    env.gig->loadingGig = true;
    knob.setValue (0.5f);
    env.gig->loadingGig = false;
    EXPECT_EQ (widgetLines().size(), 3) << widgetLines().joinIntoString ("|");

    // Renamed: the old handle has no widget now (state 1); the new one nobody hears.
    ASSERT_TRUE (knob.binding().setHandle ("renamed"));
    knob.setValue (0.9f);
    EXPECT_EQ (widgetLines().joinIntoString ("|"),
               "widgetstate exampleKnob 0|widgetvalue exampleKnob 0.250|widgetcaption exampleKnob Lead|widgetstate exampleKnob 1");
}

TEST_F (ExtensionWidgetHooks, ValuesAreToldOnlyWhileAnExtensionListensToSomeHandle)
{
    auto& api = *ExternalAPI::getInstanceIfExists();
    auto& state = env.context().state();
    APILibraryItem* library = nullptr;
    api.forEachLibraryUntil ([&] (APILibraryItem& item) { library = &item; return true; });
    ASSERT_NE (library, nullptr);

    auto& knob = knobAt (10, 10);
    ASSERT_TRUE (knob.binding().setHandle ("exampleKnob"));
    EXPECT_TRUE (state.extensionsListenToWidgets.load()) << "the extension listens from its start";

    // A value taken while nobody listens is not told, not even to a listener that comes
    // back before the events run.
    ASSERT_TRUE (api.listenForWidget (*library, "exampleKnob", false));
    EXPECT_FALSE (state.extensionsListenToWidgets.load());
    knob.setValue (0.5f);
    ASSERT_TRUE (api.listenForWidget (*library, "exampleKnob", true));
    EXPECT_TRUE (state.extensionsListenToWidgets.load());
    knob.setValue (0.75f);
    EXPECT_EQ (widgetLines().joinIntoString ("|"), "widgetstate exampleKnob 0|widgetvalue exampleKnob 0.750");

    // A reload empties the subscriptions and the library takes its handle again; once
    // the extensions are gone nobody listens.
    ASSERT_TRUE (api.listenForWidget (*library, "exampleKnob", false));
    api.reloadLibraries (false);
    kvtest::pump (30);
    EXPECT_TRUE (state.extensionsListenToWidgets.load());
    ExternalAPI::shutdown();
    EXPECT_FALSE (state.extensionsListenToWidgets.load());
}
