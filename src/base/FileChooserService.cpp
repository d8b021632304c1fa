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
    return chooseMultiple (request)[0];
}

juce::Array<juce::File> FileChooserService::chooseMultiple (const Request& request)
{
    const ShowingFlag flag (request.setsChooserShowingFlag);
    juce::Array<juce::File> chosen;

    if (auto& handler = currentHandler())
    {
        if (auto file = handler (request); file && *file != juce::File())
            chosen.add (*file);

        return chosen;
    }

    if (const char* automatic = std::getenv ("KV_FILE_CHOOSER_ANSWER"))
    {
        const auto line = "FileChooser: " + request.title;
        std::cerr << line << std::endl;
        juce::Logger::writeToLog (line);

        for (auto& path : juce::StringArray::fromLines (juce::String::fromUTF8 (automatic)))
            if (juce::File::isAbsolutePath (path))
                chosen.add (juce::File (path));

        if (request.mode != Mode::openFiles)
            chosen.removeRange (1, chosen.size());

        return chosen;
    }

    JUCE_ASSERT_MESSAGE_THREAD

   #if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser (request.title, request.initialLocation, request.patterns, true);

    if (request.mode == Mode::openFiles)
    {
        if (chooser.browseForMultipleFilesToOpen())
            chosen = chooser.getResults();
    }
    else if (request.mode == Mode::openFolder)
    {
        if (chooser.browseForDirectory())
            chosen.add (chooser.getResult());
    }
    else if (request.mode == Mode::openFile ? chooser.browseForFileToOpen()
                                            : chooser.browseForFileToSave (request.warnAboutOverwriting))
    {
        chosen.add (chooser.getResult());
    }
   #endif

    return chosen;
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
