// kvpagehost <page folder>
//
// Shows the lyrics window's page for the application: a web view (WebKitGTK) in a
// GtkPlug that the application embeds into its own window (XEmbed). Running it as a
// process of its own keeps the web engine, its threads and its event loop out of the
// application; the application talks to it through lines on the standard streams and
// never waits for it.
//
// Standard output, one line each:
//   plug <window id>        the plug's X window, once at the start
//   about to load <uri>     a navigation this program lets through (also a jump to an anchor)
//   loaded <uri>            a page finished loading
//   refused <uri>           a navigation this program stopped
//   error <text>            the program cannot run (then it exits with 1)
// Standard input, one line each:
//   load <uri>              goes to the address ("file://..." with an optional "#" anchor)
//   anchor <name>           goes to an anchor of the page shown
//   quit                    ends the program
// The program also ends when its standard input closes (the application ended or
// let it go) and on SIGTERM, SIGINT or SIGHUP.
//
// The page is inert: JavaScript is off, only file:// addresses of files inside the
// page folder are loaded (links elsewhere are refused), no new windows are opened,
// no context menu is shown, and nothing is stored (an ephemeral web context).

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <glib-unix.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

namespace
{
int commandsIn = -1;
int reportsOut = -1;
std::string commandBuffer;
std::string folderPrefix;   ///< the page folder's real path with a trailing slash
std::string currentPage;    ///< the address of the page shown, without an anchor
WebKitWebView* view = nullptr;
bool quitting = false;

constexpr size_t maxCommandBytes = 64 * 1024;

void quit()
{
    // Before the main loop runs (the application went while this one started) there
    // is no loop to leave: end at once.
    if (gtk_main_level() == 0)
        _exit (0);

    if (! quitting)
    {
        quitting = true;
        gtk_main_quit();
    }
}

void report (const std::string& line)
{
    if (reportsOut < 0)
        return;

    std::string text = line;
    for (auto& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    text += '\n';

    size_t done = 0;
    while (done < text.size())
    {
        const auto n = ::write (reportsOut, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // No one reads the reports any more: the application has gone.
            ::close (reportsOut);
            reportsOut = -1;
            quit();
            return;
        }
        done += (size_t) n;
    }
}

std::string withoutAnchor (const std::string& uri)
{
    return uri.substr (0, uri.find ('#'));
}

/** True for a file:// address of an existing file inside the page folder. */
bool isAllowed (const std::string& uri)
{
    const auto address = withoutAnchor (uri);
    if (address.rfind ("file://", 0) != 0 || address.find ('?') != std::string::npos)
        return false;

    // The web engine gives escaped addresses, the application may give plain paths.
    gchar* path = g_uri_unescape_string (address.c_str() + 7, nullptr);
    if (path == nullptr || path[0] != '/')
    {
        g_free (path);
        return false;
    }

    char real[PATH_MAX];
    const bool resolved = ::realpath (path, real) != nullptr;
    g_free (path);

    return resolved && std::string (real).rfind (folderPrefix, 0) == 0;
}

void goTo (const std::string& uri)
{
    if (! isAllowed (uri))
    {
        report ("refused " + uri);
        return;
    }

    webkit_web_view_load_uri (view, uri.c_str());
}

void runCommand (const std::string& line)
{
    if (line.rfind ("load ", 0) == 0)
        goTo (line.substr (5));
    else if (line.rfind ("anchor ", 0) == 0 && ! currentPage.empty())
        goTo (currentPage + "#" + line.substr (7));
    else if (line == "quit")
        quit();
}

gboolean commandsArrived (gint fd, GIOCondition, gpointer)
{
    char buffer[4096];
    for (;;)
    {
        const auto n = ::read (fd, buffer, sizeof (buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0)
        {
            quit();
            return G_SOURCE_REMOVE;
        }

        commandBuffer.append (buffer, (size_t) n);
        for (auto end = commandBuffer.find ('\n'); end != std::string::npos; end = commandBuffer.find ('\n'))
        {
            auto line = commandBuffer.substr (0, end);
            commandBuffer.erase (0, end + 1);
            if (! line.empty() && line.back() == '\r')
                line.pop_back();
            runCommand (line);
        }

        if (commandBuffer.size() > maxCommandBytes)
            commandBuffer.clear();
    }
    return G_SOURCE_CONTINUE;
}

gboolean signalled (gpointer)
{
    quit();
    return G_SOURCE_CONTINUE;
}

gboolean decidePolicy (WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;

    auto* action = webkit_navigation_policy_decision_get_navigation_action (WEBKIT_NAVIGATION_POLICY_DECISION (decision));
    const char* requested = webkit_uri_request_get_uri (webkit_navigation_action_get_request (action));
    const std::string uri = requested != nullptr ? requested : "";

    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || ! isAllowed (uri))
    {
        webkit_policy_decision_ignore (decision);
        report ("refused " + uri);
        return TRUE;
    }

    if (webkit_navigation_action_is_redirect (action) == FALSE)
        currentPage = withoutAnchor (uri);

    report ("about to load " + uri);
    webkit_policy_decision_use (decision);
    return TRUE;
}

void loadChanged (WebKitWebView* web, WebKitLoadEvent event, gpointer)
{
    if (event == WEBKIT_LOAD_FINISHED)
        if (const char* uri = webkit_web_view_get_uri (web))
            report (std::string ("loaded ") + uri);
}

gboolean noContextMenu (WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
{
    return TRUE;
}

WebKitWebView* noNewWindow (WebKitWebView*, WebKitNavigationAction*, gpointer)
{
    return nullptr;
}

/** Takes the protocol streams away from the standard ones, so that the web engine's
    own processes, which inherit those, neither write into the reports nor keep the
    streams open after this program has ended. */
bool takeStreams()
{
    commandsIn = ::fcntl (STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    reportsOut = ::fcntl (STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (commandsIn < 0 || reportsOut < 0)
        return false;

    const int nothing = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing < 0 || ::dup2 (nothing, STDIN_FILENO) < 0 || ::dup2 (STDERR_FILENO, STDOUT_FILENO) < 0)
        return false;
    ::close (nothing);

    ::fcntl (commandsIn, F_SETFL, ::fcntl (commandsIn, F_GETFL) | O_NONBLOCK);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    // A crash of the application closes the streams too; this ends the program even
    // if the web engine should hold it up.
    ::prctl (PR_SET_PDEATHSIG, SIGTERM);
    ::signal (SIGPIPE, SIG_IGN);

    if (! takeStreams())
        return 1;

    if (argc != 2)
    {
        report ("error usage: kvpagehost <page folder>");
        return 1;
    }

    char realFolder[PATH_MAX];
    if (::realpath (argv[1], realFolder) == nullptr)
    {
        report (std::string ("error no page folder: ") + argv[1]);
        return 1;
    }
    folderPrefix = std::string (realFolder) + "/";

    if (! gtk_init_check (nullptr, nullptr))
    {
        report ("error no display");
        return 1;
    }

    auto* context = webkit_web_context_new_ephemeral();
    view = WEBKIT_WEB_VIEW (webkit_web_view_new_with_context (context));
    g_object_unref (context);

    auto* settings = webkit_web_view_get_settings (view);
    webkit_settings_set_enable_javascript (settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically (settings, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls (settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls (settings, FALSE);
    webkit_settings_set_enable_developer_extras (settings, FALSE);
    webkit_settings_set_hardware_acceleration_policy (settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    g_signal_connect (view, "decide-policy", G_CALLBACK (decidePolicy), nullptr);
    g_signal_connect (view, "load-changed", G_CALLBACK (loadChanged), nullptr);
    g_signal_connect (view, "context-menu", G_CALLBACK (noContextMenu), nullptr);
    g_signal_connect (view, "create", G_CALLBACK (noNewWindow), nullptr);

    auto* plug = gtk_plug_new (0);
    gtk_container_add (GTK_CONTAINER (plug), GTK_WIDGET (view));
    g_signal_connect (plug, "destroy", G_CALLBACK (+[] (GtkWidget*, gpointer) { quit(); }), nullptr);
    gtk_widget_show_all (plug);

    g_unix_fd_add (commandsIn, (GIOCondition) (G_IO_IN | G_IO_HUP | G_IO_ERR), commandsArrived, nullptr);
    for (int s : { SIGTERM, SIGINT, SIGHUP })
        g_unix_signal_add (s, signalled, nullptr);

    report ("plug " + std::to_string ((unsigned long) gtk_plug_get_id (GTK_PLUG (plug))));

    gtk_main();

    // The web engine's processes end when their connection to this one closes; the
    // widgets are not taken down one by one (that can take a while and helps no one).
    _exit (0);
}
