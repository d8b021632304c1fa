#include "base/FileChooserService.h"

#include <cstdlib>
#include <iostream>

std::atomic<bool> fileChooserShowing { false };

namespace
{
FileChooserService::Handler& currentHandler()
{
    static FileChooserService::Handler handler;
    return handler;
}

/** Sets the flag for the request's lifetime when it asks for it. */
struct ShowingFlag
{
    explicit ShowingFlag (bool set) : active (set)    { if (active) fileChooserShowing = true; }
    ~ShowingFlag()                                     { if (active) fileChooserShowing = false; }

    const bool active;
};
} // namespace

juce::File FileChooserService::choose (const Request& request)
{
    const ShowingFlag flag (request.setsChooserShowingFlag);

    if (auto& handler = currentHandler())
        return handler (request).value_or (juce::File());

    if (const char* automatic = std::getenv ("KV_FILE_CHOOSER_ANSWER"))
    {
        const auto line = "FileChooser: " + request.title;
        std::cerr << line << std::endl;
        juce::Logger::writeToLog (line);

        const auto path = juce::String::fromUTF8 (automatic);
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    JUCE_ASSERT_MESSAGE_THREAD

   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser (request.title, request.initialLocation, request.patterns, true);

    if (request.mode == Mode::openFile)
        return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();

    return chooser.browseForFileToSave (request.warnAboutOverwriting) ? chooser.getResult() : juce::File();
   #else
    return {};
   #endif
}

FileChooserService::Handler FileChooserService::setHandler (Handler handler)
{
    auto previous = std::move (currentHandler());
    currentHandler() = std::move (handler);
    return previous;
}

FileChooserService::ScopedHandler::ScopedHandler (Handler answerer)
{
    previous = setHandler ([this, answerer] (const Request& r)
                           {
                               requests.push_back (r);
                               return answerer (r);
                           });
}

FileChooserService::ScopedHandler::~ScopedHandler()
{
    setHandler (std::move (previous));
}
