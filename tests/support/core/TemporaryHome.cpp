/*
 * Builds a private folder tree for a test, can publish it through the process environment, and
 * undoes both on destruction. The constructor creates the folders before it changes a variable and
 * saves the earlier values first; the destructor puts those back and then deletes the tree.
 */
#include "TemporaryHome.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest
{

namespace
{
// Drives both saving and restoring, so it has to name each key that getEnvironment() sets: a key
// absent here would keep pointing at the deleted folder.
const char* const variableNames[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                                      "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR", "XDG_CACHE_HOME" };
}

TemporaryHome::TemporaryHome (bool applyToThisProcess)
    : applied (applyToThisProcess)
{
    char pattern[] = "/tmp/kvtest-home-XXXXXX";
    // mkdtemp fills in the X characters of pattern itself, so pattern must be a writable array,
    // and gives null on failure.
    if (char* made = ::mkdtemp (pattern))
        root = juce::File (made);
    else
        root = juce::File::createTempFile ("kvhome");

    for (auto* sub : { "home/.config", "home/.local/share", "home/.local/state", "home/.cache", "home/Documents", "run" })
        root.getChildFile (sub).createDirectory();
    ::chmod (getRuntimeFolder().getFullPathName().toRawUTF8(), 0700);

    if (applied)
    {
        for (auto* name : variableNames)
            if (const char* value = std::getenv (name))
                previous.set (name, value);

        const auto env = getEnvironment();
        for (auto& key : env.getAllKeys())
            ::setenv (key.toRawUTF8(), env[key].toRawUTF8(), 1);
    }
}

TemporaryHome::~TemporaryHome()
{
    if (applied)
    {
        for (auto* name : variableNames)
        {
            // A variable that was unset before has no entry in previous and is removed again, not
            // left as an empty string.
            if (previous.containsKey (name))
                ::setenv (name, previous[name].toRawUTF8(), 1);
            else
                ::unsetenv (name);
        }
    }

    root.deleteRecursively();
}

juce::StringPairArray TemporaryHome::getEnvironment() const
{
    juce::StringPairArray env;
    const auto home = getHome().getFullPathName();
    env.set ("HOME", home);
    env.set ("XDG_CONFIG_HOME", home + "/.config");
    env.set ("XDG_DATA_HOME", home + "/.local/share");
    env.set ("XDG_STATE_HOME", home + "/.local/state");
    env.set ("XDG_CACHE_HOME", home + "/.cache");
    env.set ("XDG_RUNTIME_DIR", getRuntimeFolder().getFullPathName());
    env.set ("XDG_DOCUMENTS_DIR", getDocumentsFolder().getFullPathName());
    return env;
}

} // namespace kvtest
