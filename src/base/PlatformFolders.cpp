#include "base/PlatformFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String getAbsoluteEnv (const char* name)
{
    if (const char* value = std::getenv (name))
    {
        const juce::String s { juce::CharPointer_UTF8 (value) };
        if (s.startsWithChar ('/'))
            return s;
    }
    return {};
}

juce::File envFolderOr (const char* name, const char* relativeToHome)
{
    const auto value = getAbsoluteEnv (name);
    if (value.isNotEmpty())
        return juce::File (value);
    return PlatformFolders::getHomeFolder().getChildFile (relativeToHome);
}
} // namespace

juce::File PlatformFolders::getHomeFolder()
{
    const auto home = getAbsoluteEnv ("HOME");
    if (home.isNotEmpty())
        return juce::File (home);

    if (auto* pw = ::getpwuid (::getuid()))
        if (pw->pw_dir != nullptr && pw->pw_dir[0] == '/')
            return juce::File (juce::CharPointer_UTF8 (pw->pw_dir));

    return juce::File ("/tmp");
}

juce::File PlatformFolders::getConfigHome()
{
    return envFolderOr ("XDG_CONFIG_HOME", ".config");
}

juce::File PlatformFolders::getOptionsFolder()
{
    return getConfigHome().getChildFile ("Korvane");
}

juce::File PlatformFolders::getUserDocumentsFolder()
{
    const auto home = getHomeFolder();

    auto resolve = [&home] (juce::String value) -> juce::File
    {
        value = value.trim().unquoted();
        value = value.replace ("$HOME", home.getFullPathName()).replace ("${HOME}", home.getFullPathName());
        if (value.startsWithChar ('/') && value != "/" && value != home.getFullPathName())
            return juce::File (value);
        return {};
    };

    if (const char* env = std::getenv ("XDG_DOCUMENTS_DIR"))
        if (auto f = resolve (juce::CharPointer_UTF8 (env)); f != juce::File())
            return f;

    juce::StringArray lines;
    getConfigHome().getChildFile ("user-dirs.dirs").readLines (lines);

    for (auto& line : lines)
    {
        const auto trimmed = line.trimStart();
        if (trimmed.startsWith ("XDG_DOCUMENTS_DIR="))
            if (auto f = resolve (trimmed.fromFirstOccurrenceOf ("=", false, false)); f != juce::File())
                return f;
    }

    return home.getChildFile ("Documents");
}

juce::File PlatformFolders::getCommonDocumentsFolder()
{
    return envFolderOr ("XDG_DATA_HOME", ".local/share");
}

juce::File PlatformFolders::getLogFolder()
{
    return envFolderOr ("XDG_STATE_HOME", ".local/state").getChildFile ("Korvane");
}

juce::File PlatformFolders::getRuntimeFolder()
{
    const auto value = getAbsoluteEnv ("XDG_RUNTIME_DIR");
    if (value.isNotEmpty())
    {
        struct stat st {};
        if (::stat (value.toRawUTF8(), &st) == 0 && S_ISDIR (st.st_mode)
            && st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
            return juce::File (value);
    }
    return getOptionsFolder();
}

juce::File PlatformFolders::getExecutableFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
}
