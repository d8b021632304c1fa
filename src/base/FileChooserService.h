#pragma once

#include "base/RecordingHandlerScope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <optional>

/**
    Every file chooser of the system goes through here.

    choose() runs a native chooser modally and returns the file picked, or an empty
    juce::File when the user cancels. Tests install a handler (ScopedHandler) that sees
    each request and answers it with a file or with cancel (std::nullopt), so no window
    appears.

    A process started with the environment variable KV_FILE_CHOOSER_ANSWER shows no
    choosers at all: each request is written to standard error and to the log as
    "FileChooser: <title>", and the variable's value is the answer, a full path to choose,
    or an empty value to cancel; a chooser of several files takes every full path of the
    value, one per line. Tests that run the application as a child process use this to
    pick files for it.

    fileChooserShowing is set by the choosers that ask for it while they are up (the
    main panel ignores files dragged onto it meanwhile).

    Threads: message thread only (choosers are modal).
*/
class FileChooserService
{
public:
    enum class Mode
    {
        openFile,       ///< one existing file
        openFiles,      ///< one or more existing files (chooseMultiple)
        saveFile,       ///< one file to write; asks before overwriting when warnAboutOverwriting
        openFolder      ///< one existing folder
    };

    struct Request
    {
        Mode mode = Mode::openFile;
        juce::String title;
        juce::File initialLocation;
        juce::String patterns;              ///< such as "*.kvpanel"
        bool warnAboutOverwriting = true;
        bool setsChooserShowingFlag = false; ///< set fileChooserShowing while it is up
    };

    /** Answers a request instead of the user: a file, or std::nullopt to cancel. */
    using Handler = std::function<std::optional<juce::File> (const Request&)>;

    /** Shows the chooser and waits: the file chosen, or juce::File() when cancelled. */
    static juce::File choose (const Request& request);

    /** A chooser of one or more files: those picked, in order, or none when cancelled.
        A test handler answers with one file. */
    static juce::Array<juce::File> chooseMultiple (const Request& request);

    /** Routes every request to a handler (null: back to the screen); returns the previous one. */
    static Handler setHandler (Handler handler);

    /** Installs a handler for its lifetime and records every request. */
    class ScopedHandler : public RecordingHandlerScope<Request, Handler>
    {
    public:
        explicit ScopedHandler (Handler answerer);
    };
};

/** True while an open-file chooser that asked for it is showing. */
extern std::atomic<bool> fileChooserShowing;
